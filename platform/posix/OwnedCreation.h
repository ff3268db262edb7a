// Files and directories that the program creates beside itself (its event
// log, import.log, the lock files) belong to the owner of the directory they
// are created in whenever the program runs as root. An operator's run as
// root in an install whose files belong to a service account then leaves
// nothing that locks that account out: without this, a root run on a new
// day would make the day's log directory root's, and the account's runs
// would write no log for the rest of the day. Under any other account
// nothing changes hands. Only the Linux implementations include this.
#pragma once

#include <sys/types.h>

#include <string>

namespace utimport {

// open(path, flags | O_CREAT, mode); a file that this call creates is given
// the owner and group of its directory when the process runs as root. An
// existing file is opened as it is, its owner and mode untouched. -1 with
// errno set when the file cannot be opened or created.
int OpenOrCreateOwned(const std::string& path, int flags, mode_t mode);

// mkdir(path, mode); the new directory is given the owner and group of the
// directory above it when the process runs as root. 0, or -1 with errno set
// as mkdir sets it.
int MakeDirectoryOwned(const std::string& path, mode_t mode);

}  // namespace utimport
