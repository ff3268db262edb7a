// Format: fills "%s" and "%d" placeholders of a message or statement
// template in order; "%%" stands for one "%". Integers are written in
// decimal, texts unchanged. A template is a runtime string (most are
// Windows-1251 constants), which is why printf-style formatting is not used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace utimport {

// A text argument is a view of the caller's string, which outlives the call:
// every statement of a line is built here, so nothing is copied on the way.
using FormatArg = std::variant<std::int64_t, std::string_view>;

std::string FormatList(std::string_view tmpl, const FormatArg* args, std::size_t count);

template <typename... Args>
std::string Format(std::string_view tmpl, const Args&... args) {
  auto conv = [](const auto& a) -> FormatArg {
    using T = std::decay_t<decltype(a)>;
    if constexpr (std::is_integral_v<T>) {
      return static_cast<std::int64_t>(a);
    } else {
      return std::string_view(a);
    }
  };
  if constexpr (sizeof...(Args) == 0) {
    return FormatList(tmpl, nullptr, 0);
  } else {
    const FormatArg list[] = {conv(args)...};
    return FormatList(tmpl, list, sizeof...(Args));
  }
}

}  // namespace utimport
