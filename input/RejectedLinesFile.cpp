#include "input/RejectedLinesFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "input/InputMessages.h"
#include "platform/Error.h"
#include "platform/PathText.h"
#include "platform/PrivateFile.h"
#include "text/Format.h"

namespace utimport {

std::string RejectedLineRecord(const std::string& taken) { return taken + "\r\n"; }

File OpenRejectedLinesFile(const std::string& path) {
  File file = File::Adopt(OpenPrivateFileForAppend(path));
  if (!file.Valid())
    throw Error(Format(kMsgCannotOpen, PathForLog(path), std::string(std::strerror(file.LastError()))));
  return file;
}

void WriteRejectedRecords(File& file, const std::string& path, const std::string& records) {
  const std::int64_t written = file.Write(records);
  const int error = written < 0 ? file.LastError() : EIO;
  const bool closed = file.Close();
  if (written != static_cast<std::int64_t>(records.size()) || !closed)
    throw Error(Format(kMsgCannotWrite, PathForLog(path), std::string(std::strerror(error))));
}

void AppendRejectedRecords(const std::string& path, const std::string& records) {
  File file = OpenRejectedLinesFile(path);
  WriteRejectedRecords(file, path, records);
}

}  // namespace utimport
