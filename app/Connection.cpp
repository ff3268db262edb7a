#include "app/Connection.h"

#include <exception>
#include <optional>

#include "db/ConnectionLost.h"
#include "db/DataModule.h"
#include "app/ConnectionMessages.h"
#include "app/DatabasePassword.h"
#include "app/Settings.h"
#include "log/GlobalLog.h"
#include "platform/PathText.h"
#include "text/Format.h"

namespace utimport {

namespace {

std::string MessageOf(const std::exception& e) { return e.what(); }

// The connection is gone: there is nothing left to disconnect from, and
// nothing to commit (lines are committed one by one). The entry that ended
// the run has said what happened; none claims a disconnection that did not
// happen. Closing only releases what is left on this side.
void ReleaseLostConnection(DataModule& dm) {
  try {
    dm.connection.Close();
  } catch (...) {
  }
}

}  // namespace

bool ConnectDatabase(DataModule& dm, const std::string& ini_path, std::int32_t& verbose) {
  // Settings that name no database are the whole reason: the client
  // library, asked to open an empty name, would only add a puzzling one of
  // its own (about its lock directory, under a service account).
  const auto refuse = [&](const std::string& reason) {
    verbose = ReadIniInteger(ini_path, "DB", "Protocol");
    WriteLog(Format(kMsgConnectFailed, reason));
    return false;
  };
  if (const std::optional<std::string> gap = DescribeSettingsGap(ini_path)) return refuse(*gap);
  // A password file that cannot be taken is the reason; trying without it
  // would only add the server's refusal.
  const DatabasePassword password = ChooseDatabasePassword(ini_path);
  if (password.failure) return refuse(*password.failure);
  try {
    dm.connection.SetDatabaseName(ReadIniString(ini_path, "DB", "DBFile"));
    dm.connection.SetParam("user_name", ReadIniString(ini_path, "DB", "DBUser"));
    dm.connection.SetParam("password", password.password);
    dm.connection.SetParam("lc_ctype", ReadIniString(ini_path, "DB", "DBLang"));
    verbose = ReadIniInteger(ini_path, "DB", "Protocol");
    dm.connection.Open();
    if (verbose == 1) WriteLog(Format(kMsgConnected, PathForLog(dm.connection.DatabaseName())));
    return true;
  } catch (const std::exception& e) {
    // The client library's own texts name files in the file system's
    // encoding; the server's come in the connection's.
    WriteLog(Format(kMsgConnectFailed, PathForLog(MessageOf(e))));
    return false;
  }
}

void DisconnectDatabase(DataModule& dm, std::int32_t verbose) {
  if (dm.connection.Lost()) {
    ReleaseLostConnection(dm);
    return;
  }
  try {
    if (dm.transaction.Active()) dm.transaction.Commit();
    dm.connection.Close();
    if (verbose == 1) WriteLog(kMsgDisconnected);
  } catch (const ConnectionLost&) {
    ReleaseLostConnection(dm);
  } catch (const std::exception& e) {
    WriteLog(Format(kMsgDisconnectFailed, MessageOf(e)));
  }
}

}  // namespace utimport
