#include "db/SqlStatement.h"

#include <algorithm>
#include <charconv>

#include "db/SqlScanner.h"
#include "platform/Error.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

constexpr char kPlace = '?';

// The text as it stands between its quotes: each quote of its kind doubled.
void AppendDoubled(std::string& out, std::string_view text, char quote) {
  for (const char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
}

void AppendWholeNumber(std::string& out, std::int64_t number) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, end);
}

void AppendRendered(std::string& out, const SqlValue& value) {
  switch (value.kind) {
    case SqlValue::Kind::kText:
      out += value.quote;
      AppendDoubled(out, value.text, value.quote);
      out += value.quote;
      break;
    case SqlValue::Kind::kWholeNumber:
      AppendWholeNumber(out, value.number);
      break;
    case SqlValue::Kind::kNull:
      out += "null";
      break;
  }
}

// The statement's text with each slot that `hide` picks written as `mask`.
template <typename Hide>
std::string Rendered(const std::string& tmpl, const std::vector<SqlStatement::Slot>& slots, const std::string& mask,
                     Hide hide) {
  std::string out;
  out.reserve(tmpl.size() + 16 * slots.size());
  std::size_t copied = 0;
  for (const SqlStatement::Slot& slot : slots) {
    out.append(tmpl, copied, slot.place - copied);
    if (hide(slot.value))
      out += mask;
    else
      AppendRendered(out, slot.value);
    copied = slot.place + 1;
  }
  out.append(tmpl, copied, std::string::npos);
  return out;
}

[[noreturn]] void Misused(std::string_view tmpl, const char* what) {
  throw Error("SqlStatement: " + std::string(what) + " in \"" + std::string(tmpl) + "\"");
}

// Fills a template the way Format does, keeping the values apart.
class Binder {
 public:
  Binder(std::string_view tmpl, const SqlArg* args, std::size_t count) : tmpl_(tmpl), args_(args), count_(count) {}

  SqlStatement Bind() {
    out_.Reserve(tmpl_.size(), count_);
    SqlScanner scanner(tmpl_);
    for (SqlToken token; scanner.Next(token);) {
      if (token.kind == SqlToken::Kind::kLiteral)
        Literal(token);
      else
        Outside(tmpl_.substr(token.begin, token.end - token.begin));
    }
    if (next_ != count_) Misused(tmpl_, "too many arguments");
    return std::move(out_);
  }

 private:
  const SqlArg& NextArg() {
    if (next_ >= count_) Misused(tmpl_, "too few arguments");
    return args_[next_++];
  }

  // Text outside quotes (a comment, a parameter, the rest): copied, its
  // placeholders filled.
  void Outside(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t percent = text.find('%', i);
      if (percent == std::string_view::npos || percent + 1 == text.size()) {
        out_.AppendText(text.substr(i));
        return;
      }
      out_.AppendText(text.substr(i, percent - i));
      Placeholder(text[percent + 1]);
      i = percent + 2;
    }
  }

  // A placeholder outside quotes.
  void Placeholder(char spec) {
    if (spec == '%') {
      out_.AppendText("%");
      return;
    }
    if (spec != 's' && spec != 'd') {
      out_.AppendText(std::string{'%', spec});
      return;
    }
    const SqlArg& arg = NextArg();
    if (const auto* number = std::get_if<std::int64_t>(&arg)) {
      out_.AppendValue(SqlWholeNumber(*number));
    } else if (const auto* fragment = std::get_if<const SqlStatement*>(&arg); fragment && spec == 's') {
      out_.Append(**fragment);
    } else {
      Misused(tmpl_, "a text outside quotes");
    }
  }

  // A literal of the template. Without placeholders it is the template's
  // own; with them, it is one text value, read as the server reads the
  // literal: its doubled quotes single.
  void Literal(const SqlToken& token) {
    const std::string_view literal = tmpl_.substr(token.begin, token.end - token.begin);
    const char quote = literal[0];
    // Most literals with a value are the value alone: '%s'.
    if (token.closed && literal.size() == 4 && literal[1] == '%' && literal[2] == 's') {
      std::string value;
      Fill(value);
      out_.AppendValue(SqlText(std::move(value), quote));
      return;
    }
    if (literal.find('%') == std::string_view::npos) {
      out_.AppendText(literal);
      return;
    }
    // Between the quotes; a quote inside is always one of a doubled pair.
    const std::string_view inner = literal.substr(1, literal.size() - (token.closed ? 2 : 1));
    std::string value;
    bool filled = false;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      const char c = inner[i];
      if (c == quote) {
        value += quote;
        ++i;
      } else if (c == '%' && i + 1 < inner.size()) {
        const char spec = inner[++i];
        if (spec == 's' || spec == 'd') {
          filled = true;
          Fill(value);
        } else {
          value += '%';
          if (spec != '%') value += spec;
        }
      } else {
        value += c;
      }
    }
    if (!filled) {
      std::string text(literal);
      // "%%" is one "%" in a literal as everywhere else.
      for (std::size_t p = 0; (p = text.find("%%", p)) != std::string::npos; ++p) text.erase(p, 1);
      out_.AppendText(text);
      return;
    }
    if (!token.closed) Misused(tmpl_, "a literal left open");
    out_.AppendValue(SqlText(std::move(value), quote));
  }

  void Fill(std::string& value) {
    const SqlArg& arg = NextArg();
    if (const auto* number = std::get_if<std::int64_t>(&arg)) {
      AppendWholeNumber(value, *number);
    } else if (const auto* text = std::get_if<std::string_view>(&arg)) {
      value.append(*text);
    } else {
      Misused(tmpl_, "a fragment inside quotes");
    }
  }

  std::string_view tmpl_;
  const SqlArg* args_;
  std::size_t count_;
  std::size_t next_ = 0;
  SqlStatement out_;
};

}  // namespace

SqlValue SqlText(std::string text, char quote) {
  SqlValue v;
  v.kind = SqlValue::Kind::kText;
  v.text = std::move(text);
  v.quote = quote;
  return v;
}

SqlValue SqlWholeNumber(std::int64_t number) {
  SqlValue v;
  v.kind = SqlValue::Kind::kWholeNumber;
  v.number = number;
  return v;
}

SqlValue SqlNull() { return SqlValue{}; }

SqlStatement SqlStatement::BindList(std::string_view tmpl, const SqlArg* args, std::size_t count) {
  return Binder(tmpl, args, count).Bind();
}

void SqlStatement::AppendValue(SqlValue value) {
  slots_.emplace_back(template_.size(), std::move(value));
  template_ += kPlace;
}

void SqlStatement::Append(const SqlStatement& fragment) {
  const std::size_t offset = template_.size();
  template_ += fragment.template_;
  for (const Slot& slot : fragment.slots_) slots_.emplace_back(offset + slot.place, slot.value);
}

std::string SqlStatement::Text() const {
  if (slots_.empty()) return template_;
  return Rendered(template_, slots_, {}, [](const SqlValue&) { return false; });
}

std::string SqlStatement::MaskedText(const std::string& column, const std::string& mask) const {
  return Rendered(template_, slots_, mask, [&](const SqlValue& v) { return NamesColumn(v.column, column); });
}

std::string SqlStatement::MaskedIn(const std::string& text, const std::string& column, const std::string& mask) const {
  // Each text value of the column as the statement writes it and as the
  // server reads it; the longest form that stands at a place wins.
  std::vector<std::string> forms;
  for (const Slot& slot : slots_) {
    const SqlValue& v = slot.value;
    if (v.kind != SqlValue::Kind::kText || !NamesColumn(v.column, column)) continue;
    std::string written;
    AppendDoubled(written, v.text, v.quote);
    if (!written.empty()) forms.push_back(written);
    if (v.text.size() != written.size()) forms.push_back(v.text);
  }
  if (forms.empty()) return text;
  std::string result;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t longest = 0;
    for (const std::string& form : forms)
      if (form.size() > longest && text.compare(pos, form.size(), form) == 0) longest = form.size();
    if (longest > 0) {
      result += mask;
      pos += longest;
    } else {
      result += text[pos++];
    }
  }
  return result;
}

bool NamesColumn(std::string_view name, std::string_view column) {
  if (name.empty() || column.empty()) return false;
  const std::string upper_column = UpperCase(column);
  for (std::size_t i = 0; i < name.size();) {
    if (!IsNameChar(name[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < name.size() && IsNameChar(name[end])) ++end;
    if (UpperCase(name.substr(i, end - i)) == upper_column) return true;
    i = end;
  }
  return false;
}

}  // namespace utimport
