// What the event log asks of the file system, on the machine at hand: the
// directory rules of its paths, directories, and the append of one entry.
// log/posix/ and log/windows/ hold the two implementations;
// CreateDirectoryChain, the same on both, is in LogFileSystem.cpp.
#pragma once

#include <chrono>
#include <string>

namespace utimport {

// Everything up to and including the last directory separator of path ('/'
// on Linux; '\' or the colon of a drive on Windows); empty without one.
std::string DirectoryPart(const std::string& path);

// Whether dir, without its trailing separator, is taken as existing without
// asking: the root on Linux (dir is empty then); on Windows a drive such as
// C:, and so any name of one or two characters.
bool IsTakenAsExisting(const std::string& dir);

// True when path names an existing directory (not a file, not nothing).
bool IsExistingDirectory(const std::string& path);

// The calls below that can fail put the system's text for why into
// *reason when they fail and a reason is asked for.

// Makes sure that the directory and all above it exist, creating what is
// missing from the top down. A directory that somebody else creates while
// this runs (another run of the program making the same day's directory
// at the same moment) is as good as one made here. The reason names the
// directory that could not be made (as text for the log), then the
// system's text.
bool CreateDirectoryChain(const std::string& path, std::string* reason = nullptr);

// Creates one directory with default rights; false when it cannot, also
// when something, a directory included, is already there. On Linux a
// directory that root creates takes the owner of the directory above it.
bool MakeDirectory(const std::string& path, std::string* reason = nullptr);

// How long an entry waits for another writer (another run of the program
// writing the same hourly file) before it is dropped. Each writer holds the
// file only for the microseconds of its own entry.
constexpr std::chrono::milliseconds kLockWait{2000};

// Appends entry to the file in one write, creating the file if it is
// missing: other processes may read the file meanwhile but not write to it
// (a writer that meets it waits its turn, up to kLockWait), the data is on
// the disk when the write returns, and the system is told that the file is
// written from start to end. False when the file cannot be opened or
// positioned at its end, or the write fails; a short write is not checked.
// On Linux a file that root creates takes the owner of its directory.
bool AppendLogEntry(const std::string& file_name, const std::string& entry, std::string* reason = nullptr);

}  // namespace utimport
