#include "app/DatabasePassword.h"

#include <cstdlib>
#include <filesystem>

#include "app/ConnectionMessages.h"
#include "app/Settings.h"
#include "platform/PathText.h"
#include "platform/SecretFile.h"
#include "text/Format.h"

namespace utimport {

namespace {

// The name of the credential that systemd puts in the service's
// credentials directory.
constexpr const char* kCredentialName = "dbpass";

// The password in the file at path (a path of the file system), or why it
// cannot be taken; source says which setting named the file.
DatabasePassword FromFile(const std::string& path, const std::string& source) {
  const SecretFileRead read = ReadSecretFile(path);
  DatabasePassword result;
  const std::string shown = PathForLog(path);
  switch (read.outcome) {
    case SecretFileRead::Outcome::kRead:
      result.password = read.secret;
      break;
    case SecretFileRead::Outcome::kUnreadable:
      result.failure = Format(kMsgPasswordFileUnreadable, shown, source, read.reason);
      break;
    case SecretFileRead::Outcome::kEmpty:
      result.failure = Format(kMsgPasswordFileEmpty, shown, source);
      break;
    case SecretFileRead::Outcome::kReadableByOthers:
      result.failure = Format(kMsgPasswordFileReadableByAll, shown, source, read.reason);
      break;
  }
  return result;
}

}  // namespace

DatabasePassword ChooseDatabasePassword(const std::string& ini_path) {
  DatabasePassword result;
  result.password = ReadIniString(ini_path, "DB", "DBPass");
  if (!result.password.empty()) return result;
  if (const std::string named = ReadIniString(ini_path, "DB", kPasswordFileKey); !named.empty()) {
    std::filesystem::path path = OpenablePath(named);
    if (path.is_relative()) path = std::filesystem::path(ini_path).parent_path() / path;
    return FromFile(path.string(), kPasswordFileKey);
  }
  const char* credentials = std::getenv("CREDENTIALS_DIRECTORY");
  if (credentials == nullptr || *credentials == '\0') return result;
  const std::filesystem::path credential = std::filesystem::path(credentials) / kCredentialName;
  std::error_code ignored;
  if (!std::filesystem::exists(credential, ignored)) return result;  // the service has other credentials
  return FromFile(credential.string(), kMsgServiceCredential);
}

}  // namespace utimport
