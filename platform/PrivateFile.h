// Files that hold secrets (import.log keeps rejected lines as read, an
// account's password included): created so that only the account that runs
// the program can read or write them.
#pragma once

#include <string>

namespace utimport {

// Opens the file at path for appending, creating it when it does not exist:
// on Linux with mode 0600 whatever the umask (and, when root creates it,
// owned by the owner of its directory: see OwnedCreation.h); on Windows
// with a protected access list that grants the running account alone full
// access, inheriting nothing from the directory. An existing file keeps its
// rights. Returns a descriptor of the C runtime, for write() and close(),
// that a child process does not inherit; -1 with errno set when the file
// cannot be opened or created, as open() does.
int OpenPrivateFileForAppend(const std::string& path);

}  // namespace utimport
