#include "db/Connection.h"

#include <exception>

#include "db/DbMessages.h"
#include "db/Settings.h"
#include "db/udm.h"
#include "log/uLog.h"
#include "platform/Format.h"

namespace {

std::string MessageOf(const std::exception& e) { return e.what(); }

}  // namespace

bool ConnectDatabase(Tdm& dm, const std::string& iniPath, std::int32_t& verbose) {
  try {
    dm.db.DatabaseName = ReadIniString(iniPath, "DB", "DBFile");
    dm.db.SetParam("user_name", ReadIniString(iniPath, "DB", "DBUser"));
    dm.db.SetParam("password", ReadIniString(iniPath, "DB", "DBPass"));
    dm.db.SetParam("lc_ctype", ReadIniString(iniPath, "DB", "DBLang"));
    verbose = ReadIniInteger(iniPath, "DB", "Protocol");
    dm.db.Open();
    if (verbose == 1) WriteLog(Format(kMsgConnected, dm.db.DatabaseName));
    return true;
  } catch (const std::exception& e) {
    WriteLog(Format(kMsgConnectFailed, MessageOf(e)));
    return false;
  }
}

void DisconnectDatabase(Tdm& dm, std::int32_t verbose) {
  try {
    if (dm.tr.Active()) dm.tr.Commit();
    dm.db.Close();
    if (verbose == 1) WriteLog(kMsgDisconnected);
  } catch (const std::exception& e) {
    WriteLog(Format(kMsgDisconnectFailed, MessageOf(e)));
  }
}
