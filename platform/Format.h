// Format: fills "%s" and "%d" placeholders of a message or statement
// template in order; "%%" stands for one "%". Integers are written in
// decimal, texts unchanged. A template is a runtime string (most are
// Windows-1251 constants), which is why printf-style formatting is not used.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using FormatArg = std::variant<std::int64_t, std::string>;

std::string FormatList(const std::string& tmpl, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(const std::string& tmpl, const Args&... args) {
  auto conv = [](const auto& a) -> FormatArg {
    using T = std::decay_t<decltype(a)>;
    if constexpr (std::is_integral_v<T>) {
      return static_cast<std::int64_t>(a);
    } else {
      return std::string(a);
    }
  };
  return FormatList(tmpl, std::vector<FormatArg>{conv(args)...});
}
