#include "platform/Format.h"

#include "platform/Error.h"

std::string FormatList(const std::string& tmpl, const std::vector<FormatArg>& args) {
  std::string out;
  out.reserve(tmpl.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (c != '%' || i + 1 >= tmpl.size()) {
      out += c;
      continue;
    }
    char spec = tmpl[++i];
    if (spec == '%') {
      out += '%';
      continue;
    }
    if (spec != 's' && spec != 'd') {
      out += '%';
      out += spec;
      continue;
    }
    if (next >= args.size()) throw Error("Format: too few arguments for \"" + tmpl + "\"");
    const FormatArg& a = args[next++];
    if (const auto* n = std::get_if<std::int64_t>(&a)) {
      out += std::to_string(*n);
    } else {
      out += std::get<std::string>(a);
    }
  }
  return out;
}
