#include "input/DefinitionLoader.h"

#include <sys/stat.h>

#include "db/DataModule.h"
#include "db/QueryRead.h"
#include "db/TransactionOps.h"
#include "input/InputMessages.h"
#include "log/GlobalLog.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "platform/PathText.h"
#include "text/Format.h"

namespace utimport {

namespace {

// 188 is the comma of another code page; only the low eight bits count.
constexpr int kForeignComma = 188;
constexpr int kComma = 44;

// The stored path is Windows-1251 text; OpenablePath finds the file under
// its UTF-8 name too, where the file system names files so.
bool FileExists(const std::string& stored_path) {
  struct stat st;
  return stat(OpenablePath(stored_path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void ReadDefinitionRow(ImportDefinition& definition, Query& q) {
  const std::int32_t n = definition.import_number;
  if (q.FieldByName("ExportID").IsNull()) throw Error(Format(kMsgNoDefinition, n));
  if (q.FieldByName("ExportName").IsNull()) throw Error(Format(kMsgNoImportName, n));
  definition.import_name = q.FieldByName("ExportName").AsString();
  if (q.FieldByName("Divider").IsNull()) throw Error(Format(kMsgNoDivider, n));
  int divider = q.FieldByName("Divider").AsInteger();
  if (divider == kForeignComma) divider = kComma;
  definition.divider = static_cast<char>(divider & 0xFF);
  if (q.FieldByName("SleepPause").IsNull()) throw Error(Format(kMsgNoPause, n));
  definition.sleep_pause = q.FieldByName("SleepPause").AsInteger();
  if (q.FieldByName("FileName").IsNull()) throw Error(Format(kMsgNoFile, n));
  definition.file_name = q.FieldByName("FileName").AsString();
  if (!FileExists(definition.file_name)) throw Error(Format(kMsgFileMissing, definition.file_name));
}

}  // namespace

std::optional<ImportDefinition> LoadImportDefinition(DataModule& dm, const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) {
    WriteLog(kMsgNoImportNumber);
    return std::nullopt;
  }
  ImportDefinition definition;
  definition.import_number = ParseProfileInteger(args[0]).value_or(0);
  if (definition.import_number == 0) {
    WriteLog(kMsgBadImportNumber);
    return std::nullopt;
  }
  try {
    TransactionScope read(dm.transaction);
    ReadFirstRow(dm.query, SqlStatement::Bind("Select * From tbExport where (ExportID=%d)", definition.import_number),
                 [&definition](Query& row) {
                   ReadDefinitionRow(definition, row);
                   return true;
                 });
    read.Commit();
    return definition;
  } catch (const std::exception& e) {
    // Rolled back by now, as the scope was left.
    WriteLog(Format(kMsgPrepareFailed, std::string(e.what())));
    return std::nullopt;
  }
}

}  // namespace utimport
