// Opening and closing the connection of the data module at the start and
// end of a run. Neither raises: failures go to the event log.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

class DataModule;

// Reads [DB] of the settings file (DBFile, DBUser, DBLang, Protocol, and
// the password as DatabasePassword.h finds it), sets verbose from Protocol
// and opens dm.connection. Returns false when the connection failed (logged
// as an "ERROR:" entry).
bool ConnectDatabase(DataModule& dm, const std::string& ini_path, std::int32_t& verbose);

// Commits an active `transaction` and closes the connection. A connection found gone
// during the run is only released, without an entry.
void DisconnectDatabase(DataModule& dm, std::int32_t verbose);

// The connection of a run, from a successful ConnectDatabase to the end of
// the scope: disconnects (DisconnectDatabase, with verbose as it is then)
// however the run ends.
class Session {
 public:
  Session(DataModule& dm, const std::int32_t& verbose) : dm_(dm), verbose_(verbose) {}
  ~Session() { DisconnectDatabase(dm_, verbose_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  DataModule& dm_;
  const std::int32_t& verbose_;
};

}  // namespace utimport
