// DatabasePassword: where the connection's password comes from, so that it
// need stand in no file that others share. The first of these that is
// given is taken, and the ones after it are not looked at:
//   1. DBPass in import.ini, as always;
//   2. the file that DBPassFile in import.ini names (a relative path from
//      the directory of import.ini, the program's);
//   3. the service's credential "dbpass", $CREDENTIALS_DIRECTORY/dbpass,
//      when systemd has given the service one (LoadCredential=,
//      LoadCredentialEncrypted=);
//   4. none: the connection goes without a password, and the client
//      library takes ISC_PASSWORD from the environment.
// A password file (2 or 3) that cannot be read, is empty, or that every
// account may read fails the connection; the reason names the file and
// never what it holds.
#pragma once

#include <optional>
#include <string>

namespace utimport {

struct DatabasePassword {
  std::string password;  // empty: none given
  // Why the connection cannot be made: a Windows-1251 text, the reason of
  // the connection failure's entry.
  std::optional<std::string> failure;
};

// From the settings file at ini_path and the environment.
DatabasePassword ChooseDatabasePassword(const std::string& ini_path);

}  // namespace utimport
