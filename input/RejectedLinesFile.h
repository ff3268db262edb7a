// RejectedLinesFile: how import.log (and a check's import.check.log) takes
// rejected lines, for a run a line and for a group alike: each line as it
// was taken and CR LF, appended in one write to a file that only the
// account may read (rejected lines carry passwords as read).
#pragma once

#include <string>

#include "platform/File.h"

namespace utimport {

// The record of one rejected line: the line as taken, then CR LF.
std::string RejectedLineRecord(const std::string& taken);

// Opens the file at path for appending, creating it private when missing.
// Raises Error (kMsgCannotOpen, naming path) when it cannot be opened.
File OpenRejectedLinesFile(const std::string& path);

// Writes records to file, opened by OpenRejectedLinesFile(path), in one
// write and closes it. Raises Error (kMsgCannotWrite, naming path) when the
// write falls short or fails, or closing fails.
void WriteRejectedRecords(File& file, const std::string& path, const std::string& records);

// Both of the above: records appended to the file at path.
void AppendRejectedRecords(const std::string& path, const std::string& records);

}  // namespace utimport
