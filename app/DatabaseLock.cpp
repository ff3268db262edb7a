#include "app/DatabaseLock.h"

#include <exception>
#include <vector>

#include "app/AppMessages.h"
#include "db/LockConflict.h"
#include "text/Format.h"
#include "text/Trim.h"

namespace utimport {

namespace {

// The lock: the import's row, locked as an update would lock it, without
// changing it and without firing a trigger. Rolling the lock's transaction
// back at the end leaves the row as it was.
constexpr const char* kLockRow = "SELECT ExportID FROM tbExport WHERE ExportID = %d WITH LOCK";

// Who holds transaction %d. An account other than the database's owner or
// SYSDBA sees only its own attachments here: the holder is then found when
// it runs under the same user, as installations of one import do.
constexpr const char* kHolderOfTransaction =
    "SELECT a.MON$ATTACHMENT_ID, a.MON$REMOTE_ADDRESS, a.MON$REMOTE_HOST, a.MON$REMOTE_PID, a.MON$REMOTE_PROCESS, "
    "a.MON$USER, a.MON$TIMESTAMP FROM MON$TRANSACTIONS t JOIN MON$ATTACHMENTS a ON a.MON$ATTACHMENT_ID = t.MON$ATTACHMENT_ID "
    "WHERE t.MON$TRANSACTION_ID = %d";

}  // namespace

DatabaseLock::DatabaseLock(Database& db, std::int32_t import_number)
    : transaction_(db, {"read_committed", "rec_version", "nowait"}), query_(transaction_) {
  try {
    query_.SetSQL(Format(kLockRow, import_number));
    query_.Open();
    query_.Close();
    state_ = State::kTaken;
  } catch (const LockConflict& conflict) {
    state_ = State::kHeldElsewhere;
    if (conflict.ConcurrentTransaction() != 0) holder_ = DescribeHolder(conflict.ConcurrentTransaction());
    Release();
  } catch (const std::exception& e) {
    state_ = State::kUnavailable;
    reason_ = e.what();
    Release();
  }
}

DatabaseLock::~DatabaseLock() { Release(); }

std::string DatabaseLock::DescribeHolder(std::int64_t transaction) {
  std::string holder = Format(kMsgDatabaseLockHolder, transaction);
  try {
    query_.SetSQL(Format(kHolderOfTransaction, transaction));
    query_.Open();
    if (query_.Eof()) return holder;
    const auto part = [this](int column) { return Trim(query_.Fields(column).AsString()); };
    std::vector<std::string> parts;
    // Each part that the server fills in, with the template of its text.
    const auto add = [&](int column, const std::string& text) {
      if (const std::string value = part(column); !value.empty()) parts.push_back(Format(text, value));
    };
    add(0, kMsgLockHolderAttachment);
    add(1, kMsgLockHolderAddress);
    add(2, kMsgLockHolderHost);
    add(3, kMsgLockHolderProcess);
    if (const std::string program = part(4); !program.empty() && !part(3).empty())
      parts.back().append(" ").append(Format(kMsgLockHolderProgram, program));
    add(5, kMsgLockHolderUser);
    add(6, kMsgLockHolderSince);
    query_.Close();
    for (std::size_t i = 0; i < parts.size(); ++i) holder.append(i == 0 ? ": " : ", ").append(parts[i]);
    return holder;
  } catch (const std::exception&) {
    // The monitoring tables are a courtesy: the refusal stands without them.
    return holder;
  }
}

void DatabaseLock::Release() {
  query_.Close();
  if (!transaction_.Active()) return;
  try {
    transaction_.Rollback();
  } catch (const std::exception&) {
    // A connection gone takes the lock with it.
  }
}

}  // namespace utimport
