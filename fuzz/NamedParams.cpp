// Fuzzes the statement scanner: ParseNamedParams and ParseStatementTemplate
// on any statement text. Besides not crashing:
//  - each slot has its own "?" in the text, and the rest of the text is the
//    statement's own (a statement without "?" comes back when each "?" is
//    replaced by what its slot stands for);
//  - both scans agree on the ":name" parameters;
//  - scanning into a statement that held another gives what a fresh one does;
//  - a template is a fixed point: writing its literals back and scanning
//    again gives the same template and the same slots.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "db/NamedParams.h"
#include "fuzz/FuzzCheck.h"

using namespace utimport;

namespace {

using Kind = StatementSlot::Kind;

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$';
}

std::size_t Count(const std::string& text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

std::string Quoted(const std::string& value, char quote) {
  std::string text(1, quote);
  for (char c : value) {
    text += c;
    if (c == quote) text += quote;
  }
  return text + quote;
}

// The text with each "?" replaced by its slot written as SQL. A text is
// written in single quotes, or in double quotes when what follows starts
// with a single quote: two literals side by side would read as one with a
// doubled quote inside. So the text is written from its end.
std::string WrittenBack(const ParsedStatement& parsed) {
  std::string reversed;
  std::size_t slot = parsed.slots.size();
  for (auto c = parsed.text.rbegin(); c != parsed.text.rend(); ++c) {
    if (*c != '?') {
      reversed += *c;
      continue;
    }
    const StatementSlot& s = parsed.slots[--slot];
    std::string piece = s.value;
    if (s.kind == Kind::kNamed) piece = ":" + s.value;
    if (s.kind == Kind::kText) {
      const bool quote_follows = !reversed.empty() && reversed.back() == '\'';
      piece = Quoted(s.value, quote_follows ? '"' : '\'');
    }
    reversed.append(piece.rbegin(), piece.rend());
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

std::vector<std::string> Names(const ParsedStatement& parsed) {
  std::vector<std::string> names;
  for (const StatementSlot& s : parsed.slots)
    if (s.kind == Kind::kNamed) names.push_back(s.value);
  return names;
}

void CheckSlots(const ParsedStatement& parsed) {
  for (const StatementSlot& s : parsed.slots) {
    if (s.kind == Kind::kNamed) {
      FUZZ_CHECK(!s.value.empty() && std::all_of(s.value.begin(), s.value.end(), IsNameChar));
    } else if (s.kind == Kind::kNumber) {
      const std::size_t digits = s.value.starts_with('-') ? 1 : 0;
      FUZZ_CHECK(s.value.size() > digits);
      FUZZ_CHECK(s.value.find_first_not_of("0123456789", digits) == std::string::npos);
    }
  }
}

bool SameSlots(const ParsedStatement& a, const ParsedStatement& b) {
  if (a.slots.size() != b.slots.size()) return false;
  for (std::size_t i = 0; i < a.slots.size(); ++i)
    if (a.slots[i].kind != b.slots[i].kind || a.slots[i].value != b.slots[i].value) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  const ParsedStatement named = ParseNamedParams(sql);
  const ParsedStatement templ = ParseStatementTemplate(sql);
  // A statement reused from the previous input must come out as a fresh one.
  static ParsedStatement reused;
  ParseNamedParams(sql, reused);
  FUZZ_CHECK(reused.text == named.text && SameSlots(reused, named));
  ParseStatementTemplate(sql, reused);
  FUZZ_CHECK(reused.text == templ.text && SameSlots(reused, templ));
  CheckSlots(named);
  CheckSlots(templ);
  FUZZ_CHECK(!named.HasLiterals());
  FUZZ_CHECK(Names(named) == Names(templ));
  // A named parameter turns ":name" into "?"; everything else is copied.
  FUZZ_CHECK(Count(named.text, '?') == Count(sql, '?') + named.slots.size());
  if (Count(sql, '?') != 0) return 0;  // "?" of the statement's own would be taken for slots

  FUZZ_CHECK(Count(templ.text, '?') == templ.slots.size());
  FUZZ_CHECK(WrittenBack(named) == sql);
  const ParsedStatement again = ParseStatementTemplate(WrittenBack(templ));
  FUZZ_CHECK(again.text == templ.text);
  FUZZ_CHECK(SameSlots(again, templ));
  return 0;
}
