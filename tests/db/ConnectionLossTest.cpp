// Which failures of the database layer mean that the connection itself is
// gone: told by the status vector's error codes wherever they stand in it,
// never by the message text.
#include <gtest/gtest.h>
#include <ibase.h>

#include <vector>

#include "db/FbClient.h"

namespace utimport {

namespace {

struct LossCase {
  const char* name;
  std::vector<ISC_STATUS> vector;  // without the closing isc_arg_end
  bool lost;
};

ISC_STATUS Text(const char* text) { return reinterpret_cast<ISC_STATUS>(text); }

TEST(IsConnectionLoss, ByTheErrorCodesOfTheStatusVector) {
  const LossCase cases[] = {
      {"network error", {isc_arg_gds, isc_network_error, isc_arg_string, Text("host")}, true},
      {"read error after a network error",
       {isc_arg_gds, isc_network_error, isc_arg_string, Text("host"), isc_arg_gds, isc_net_read_err},
       true},
      {"write error", {isc_arg_gds, isc_net_write_err}, true},
      {"connection lost to the database", {isc_arg_gds, isc_lost_db_connection}, true},
      {"database shut down", {isc_arg_gds, isc_shutdown, isc_arg_string, Text("/srv/billing.fdb")}, true},
      {"attachment shut down", {isc_arg_gds, isc_att_shutdown}, true},
      {"server shut down", {isc_arg_gds, isc_net_server_shutdown}, true},
      {"a key violation", {isc_arg_gds, isc_unique_key_violation, isc_arg_string, Text("PK")}, false},
      {"a lock conflict", {isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_update_conflict}, false},
      {"a code only as a number argument", {isc_arg_gds, isc_random, isc_arg_number, isc_net_read_err}, false},
      {"a counted string in front",
       {isc_arg_gds, isc_random, isc_arg_cstring, 4, Text("text"), isc_arg_gds, isc_net_write_err},
       true},
      {"nothing", {}, false},
  };
  for (const LossCase& c : cases) {
    std::vector<ISC_STATUS> status = c.vector;
    status.resize(ISC_STATUS_LENGTH, isc_arg_end);
    EXPECT_EQ(IsConnectionLoss(status.data()), c.lost) << c.name;
  }
}

}  // namespace

}  // namespace utimport
