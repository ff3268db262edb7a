#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace utimport {

LibraryLoad LoadFirstLibrary(const std::vector<std::string>& names) {
  LibraryLoad load;
  for (const std::string& name : names) {
    load.handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (load.handle) break;
    if (!load.reasons.empty()) load.reasons += "; ";
    load.reasons += dlerror();  // names the file itself
  }
  return load;
}

void* LibrarySymbol(void* library, const char* symbol) { return dlsym(library, symbol); }

}  // namespace utimport
