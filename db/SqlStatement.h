// SqlStatement: a statement as the program builds it: the template text with
// a place for each value, and the values themselves, typed (a text, a whole
// number, NULL), each knowing the column it is written to where a base-table
// list says so. Named parameters (":name") stay in the template and get
// their values on the query. The query sends template and values apart
// wherever that has exactly the effect of the statement's text (Query.h);
// the event log shows the text, rendered the way the statements have always
// been written: a text between single quotes with its single quotes doubled
// (or between double quotes, a string in dialect 1, with those doubled), a
// whole number in decimal, NULL as "null".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <utility>
#include <vector>

namespace utimport {

struct SqlValue {
  enum class Kind { kText, kWholeNumber, kNull };
  Kind kind = Kind::kNull;
  std::string text;         // kText: the value itself, as the server reads it
  std::int64_t number = 0;  // kWholeNumber
  char quote = '\'';        // kText: the quote it stands between in the text
  std::string column;       // the base-table column it is written to; empty for others

  bool operator==(const SqlValue&) const = default;
};

SqlValue SqlText(std::string text, char quote = '\'');
SqlValue SqlWholeNumber(std::int64_t number);
SqlValue SqlNull();

class SqlStatement;

// An argument of SqlStatement::Bind: a whole number, a text (the value, not
// yet quoted) or a fragment of statement (a list of columns or of values).
using SqlArg = std::variant<std::int64_t, std::string_view, const SqlStatement*>;

class SqlStatement {
 public:
  // A value's place in the template: the "?" that stands for it.
  struct Slot {
    // Made in place by emplace_back (clang before 16 builds no aggregate
    // from parentheses).
    Slot(std::size_t place_in_template, SqlValue value_of_slot)
        : place(place_in_template), value(std::move(value_of_slot)) {}
    std::size_t place;
    SqlValue value;
    bool operator==(const Slot&) const = default;
  };

  SqlStatement() = default;
  // A text without values: a statement that carries none, or a fragment
  // such as a column list.
  explicit SqlStatement(std::string text) : template_(std::move(text)) {}

  // The statement of a template whose "%s" and "%d" are filled in order, as
  // Format fills them, "%%" standing for one "%". A single- or double-quoted
  // literal of the template that holds placeholders becomes one text value,
  // its constant part included ('зона%d' with 7 is the text зона7); a "%d",
  // or a "%s" outside quotes, takes a whole number; a "%s" outside quotes
  // also takes a fragment, spliced in with its values. A text outside quotes
  // or a fragment inside them is a mistake of the caller: Error.
  template <typename... Args>
  static SqlStatement Bind(std::string_view tmpl, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      return BindList(tmpl, nullptr, 0);
    } else {
      const SqlArg list[] = {ToArg(args)...};
      return BindList(tmpl, list, sizeof...(Args));
    }
  }
  static SqlStatement BindList(std::string_view tmpl, const SqlArg* args, std::size_t count);

  // Room for a template of `size` characters and `values` values.
  void Reserve(std::size_t size, std::size_t values) {
    template_.reserve(size);
    slots_.reserve(values);
  }
  void AppendText(std::string_view text) { template_.append(text); }
  void AppendValue(SqlValue value);
  void Append(const SqlStatement& fragment);

  bool Empty() const { return template_.empty(); }
  bool HasValues() const { return !slots_.empty(); }
  // The template as the server may get it: "?" at the place of each value.
  const std::string& Template() const { return template_; }
  const std::vector<Slot>& Slots() const { return slots_; }

  // The statement as its text reads.
  std::string Text() const;
  // The text with each value written to `column` (a base-table column whose
  // name holds it as a word: PWD, pwd, "PWD", ORG PWD) replaced by `mask`,
  // whatever its kind: the log does not tell whether a value was set.
  std::string MaskedText(const std::string& column, const std::string& mask = "***") const;
  // `text` (an error the statement raised, which may quote a value: a key
  // violation, a conversion error) with every occurrence of a text value of
  // `column`, as the statement writes it (quotes doubled) and as the server
  // reads it, replaced by `mask`. Plain substrings: a short value masks all
  // its occurrences, whatever they belong to.
  std::string MaskedIn(const std::string& text, const std::string& column, const std::string& mask = "***") const;

  bool operator==(const SqlStatement&) const = default;

 private:
  template <typename T>
  static SqlArg ToArg(const T& a) {
    if constexpr (std::is_integral_v<T>) {
      return static_cast<std::int64_t>(a);
    } else if constexpr (std::is_same_v<T, SqlStatement>) {
      return &a;
    } else {
      return std::string_view(a);
    }
  }

  std::string template_;
  std::vector<Slot> slots_;
};

// Whether a column name holds `column` as a word of its own, letter case
// aside: a name read by the server as that column, or made of words one of
// which is it. Its words are runs of name characters (IsNameChar in
// SqlScanner.h), so a Windows-1251 letter ends one, as it ends a name for
// the server.
bool NamesColumn(std::string_view name, std::string_view column);

}  // namespace utimport
