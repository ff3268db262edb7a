// Shared libraries loaded at run time: dlopen on Linux, LoadLibrary on
// Windows. A library once loaded stays loaded for the life of the process
// (the database engine it may host keeps threads of its own), so there is
// no unloading.
#pragma once

#include <string>
#include <vector>

namespace utimport {

struct LibraryLoad {
  void* handle = nullptr;  // nullptr when no name could be loaded
  std::string reasons;     // then: the system's reason for each name, joined by "; "
};

// Loads the first of `names` that the system can load, trying them in order.
LibraryLoad LoadFirstLibrary(const std::vector<std::string>& names);

// The address of `symbol` in `library`; nullptr when the library lacks it.
void* LibrarySymbol(void* library, const char* symbol);

}  // namespace utimport
