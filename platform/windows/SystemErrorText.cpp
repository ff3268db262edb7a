#include "platform/windows/SystemErrorText.h"

namespace utimport {

namespace {

bool IsTrailing(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '.'; }

}  // namespace

std::string SystemErrorText(DWORD code) {
  char buffer[1024];
  // Language 0: the user's language, falling back as the system does.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && IsTrailing(text.back())) text.pop_back();
  return text.empty() ? std::to_string(code) : text;
}

}  // namespace utimport
