// SecretFile: a file that holds one secret, the database password, kept
// out of the settings file: its first line is the secret (a UTF-8
// byte-order mark before it skipped, the line end not part of it). It is
// refused, rather than read, when it cannot be read, holds nothing, or on
// Linux when its rights let every account read it: a secret that anyone can
// read is no longer one, and the owner is to be told. On Windows its access
// list is the owner's to set; the file is read as it is.
#pragma once

#include <string>

namespace utimport {

struct SecretFileRead {
  enum class Outcome {
    kRead,              // secret holds the first line
    kUnreadable,        // reason: the system's text
    kEmpty,             // the first line is empty
    kReadableByOthers,  // reason: the file's rights, e.g. "0644"
  };
  Outcome outcome = Outcome::kUnreadable;
  std::string secret;
  std::string reason;
};

// Reads the file at path (a path of the file system, see OpenablePath).
SecretFileRead ReadSecretFile(const std::string& path);

}  // namespace utimport
