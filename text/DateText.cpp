#include "text/DateText.h"

#include <string>
#include <vector>

namespace utimport {

namespace {

// A run of decimal digits and how many there were: "05" is not "5" when the
// width of a year decides whether the century is to be guessed.
struct Number {
  int value = 0;
  int digits = 0;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }

  // Consumes c when it comes next.
  bool Skip(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // Every digit that comes next; nothing when there are none or more than
  // max_digits (the width check also keeps the value far from overflow).
  std::optional<Number> Digits(int max_digits) {
    Number n;
    for (; !AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9'; ++pos_) {
      if (++n.digits > max_digits) return std::nullopt;
      n.value = n.value * 10 + (text_[pos_] - '0');
    }
    if (n.digits == 0) return std::nullopt;
    return n;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

constexpr int kMaxYearDigits = 4;
constexpr int kMaxFieldDigits = 2;
constexpr int kMaxMillisecondDigits = 3;
constexpr int kWindowStartsYearsBack = 50;

int FloorMod(int a, int b) { return ((a % b) + b) % b; }

// A year of one or two digits names the year with those last two digits in
// the hundred years that start fifty years before today's year.
int FullYear(Number year, int today_year) {
  if (year.digits > kMaxFieldDigits) return year.value;
  const int window_start = today_year - kWindowStartsYearsBack;
  const int candidate = window_start - FloorMod(window_start, 100) + year.value;
  return candidate < window_start ? candidate + 100 : candidate;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Day, month and year in the order of the settings; a date of two parts has
// no year and takes today's.
std::optional<LocalDateTime> ScanDate(Scanner& in, const RegionalSettings& settings, const LocalDateTime& today) {
  std::vector<Number> parts;
  do {
    const std::optional<Number> part = in.Digits(kMaxYearDigits);
    if (!part) return std::nullopt;
    parts.push_back(*part);
  } while (parts.size() < 3 && in.Skip(settings.date_separator));
  if (parts.size() < 2) return std::nullopt;

  std::string order = settings.date_order;
  if (parts.size() == 2) std::erase(order, 'Y');
  if (order.size() != parts.size()) return std::nullopt;

  LocalDateTime t;
  t.year = today.year;
  bool have_day = false, have_month = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Number n = parts[i];
    if (order[i] == 'Y') {
      t.year = FullYear(n, today.year);
    } else if (n.digits > kMaxFieldDigits) {
      return std::nullopt;
    } else if (order[i] == 'D') {
      t.day = n.value;
      have_day = true;
    } else if (order[i] == 'M') {
      t.month = n.value;
      have_month = true;
    }
  }
  if (!have_day || !have_month || !IsValidDate(t.year, t.month, t.day)) return std::nullopt;
  return t;
}

// Hour and minute, then optionally seconds, then optionally milliseconds
// after a full stop (the digits are the milliseconds: ".5" is 5 ms).
bool ScanTime(Scanner& in, char time_separator, LocalDateTime& t) {
  const std::optional<Number> hour = in.Digits(kMaxFieldDigits);
  if (!hour || !in.Skip(time_separator)) return false;
  const std::optional<Number> minute = in.Digits(kMaxFieldDigits);
  if (!minute) return false;
  std::optional<Number> second = Number{};
  std::optional<Number> millisecond = Number{};
  if (in.Skip(time_separator)) {
    second = in.Digits(kMaxFieldDigits);
    if (second && in.Skip('.')) millisecond = in.Digits(kMaxMillisecondDigits);
  }
  if (!second || !millisecond) return false;
  if (hour->value > 23 || minute->value > 59 || second->value > 59) return false;
  t.hour = hour->value;
  t.minute = minute->value;
  t.second = second->value;
  t.millisecond = millisecond->value;
  return true;
}

}  // namespace

std::optional<LocalDateTime> ParseDateTime(std::string_view text, const RegionalSettings& settings,
                                           const LocalDateTime& today) {
  Scanner in(text);
  std::optional<LocalDateTime> t = ScanDate(in, settings, today);
  if (!t) return std::nullopt;
  if (!in.AtEnd() && !(in.Skip(' ') && ScanTime(in, settings.time_separator, *t))) return std::nullopt;
  if (!in.AtEnd()) return std::nullopt;
  return t;
}

}  // namespace utimport
