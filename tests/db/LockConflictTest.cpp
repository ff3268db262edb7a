// Which failures of the database layer are conflicts with another
// transaction, and which transaction they name: the engine gives its number
// as a number, the remote protocol as text on the way from a server.
#include <gtest/gtest.h>
#include <ibase.h>

#include <cstdint>
#include <vector>

#include "db/FbClient.h"

namespace utimport {

namespace {

struct ConflictCase {
  const char* name;
  std::vector<ISC_STATUS> vector;  // without the closing isc_arg_end
  bool conflict;
  std::int64_t transaction;
};

ISC_STATUS Text(const char* text) { return reinterpret_cast<ISC_STATUS>(text); }

TEST(LockConflict, ByTheErrorCodesWithTheTransactionTheyName) {
  const ConflictCase cases[] = {
      {"through a server: the number as text",
       {isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict, isc_arg_gds, isc_concurrent_transaction,
        isc_arg_string, Text("105")},
       true,
       105},
      {"embedded: the number as a number",
       {isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_number, 64},
       true,
       64},
      {"the number as a counted string",
       {isc_arg_gds, isc_update_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_cstring, 2, Text("77x")},
       true,
       77},
      {"no transaction named", {isc_arg_gds, isc_deadlock, isc_arg_gds, isc_update_conflict}, true, 0},
      {"a text that is no number",
       {isc_arg_gds, isc_update_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_string, Text("x1")},
       true,
       0},
      {"a key violation", {isc_arg_gds, isc_unique_key_violation, isc_arg_string, Text("PK")}, false, 0},
      {"a lost connection", {isc_arg_gds, isc_net_read_err}, false, 0},
  };
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ISC_STATUS> status = c.vector;
    status.resize(ISC_STATUS_LENGTH, isc_arg_end);
    EXPECT_EQ(IsLockConflict(status.data()), c.conflict);
    EXPECT_EQ(ConcurrentTransaction(status.data()), c.transaction);
  }
}

}  // namespace

}  // namespace utimport
