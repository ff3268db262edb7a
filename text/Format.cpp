#include "text/Format.h"

#include <charconv>

#include <stdexcept>

namespace utimport {

std::string FormatList(std::string_view tmpl, const FormatArg* args, std::size_t count) {
  // Sized once: every statement of a line is built here, some with long values.
  std::size_t size = tmpl.size();
  for (std::size_t a = 0; a < count; ++a)
    size += std::holds_alternative<std::string_view>(args[a]) ? std::get<std::string_view>(args[a]).size() : 20;
  std::string out;
  out.reserve(size);
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::size_t percent = tmpl.find('%', i);
    if (percent == std::string_view::npos || percent + 1 >= tmpl.size()) {
      out.append(tmpl, i);
      break;
    }
    out.append(tmpl, i, percent - i);
    const char spec = tmpl[percent + 1];
    i = percent + 2;
    if (spec == '%') {
      out += '%';
      continue;
    }
    if (spec != 's' && spec != 'd') {
      out += '%';
      out += spec;
      continue;
    }
    // A template and its arguments that do not agree are a slip of the code,
    // not of the input; the line or the run in hand fails with it all the
    // same (everything that is caught is a std::exception).
    if (next >= count) throw std::invalid_argument("Format: too few arguments for \"" + std::string(tmpl) + "\"");
    const FormatArg& a = args[next++];
    if (const auto* n = std::get_if<std::int64_t>(&a)) {
      char digits[24];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *n);
      out.append(digits, end);
    } else {
      out.append(std::get<std::string_view>(a));
    }
  }
  return out;
}

}  // namespace utimport
