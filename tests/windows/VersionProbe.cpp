// versionprobe FILE: reads the version resource of an executable through the
// system's version API, the one that Explorer's Properties show, and prints
// it one value a line for scripts/test_windows.sh:
//   fixed FileVersion 1.1.0.0        the numbers Windows Installer compares
//   fixed ProductVersion 1.1.0.0
//   ProductName utimport             the texts of the first translation
//   ProductVersion 1.1.0
//   FileDescription ...
// Exit code 0, or 2 when the file has no version resource.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Fields(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
         std::to_string(LOWORD(low));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: versionprobe FILE\n");
    return 64;
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  std::vector<char> info(size);
  if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, info.data())) {
    std::printf("no version resource in %s (error %lu)\n", argv[1], GetLastError());
    return 2;
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    std::printf("fixed FileVersion %s\n", Fields(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
    std::printf("fixed ProductVersion %s\n", Fields(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
  }

  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation)) {
    std::printf("no translation in the version resource\n");
    return 2;
  }
  char block[64];
  std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);
  for (const char* name : {"ProductName", "ProductVersion", "FileDescription"}) {
    char* value = nullptr;
    if (VerQueryValueA(info.data(), (block + std::string(name)).c_str(), reinterpret_cast<void**>(&value), &length) &&
        value) {
      std::printf("%s %s\n", name, value);
    }
  }
  return 0;
}
