// DataModule: the database side of the program. It owns the one connection,
// its two transactions and its two queries; every part of the program that
// touches the database uses these and no others. `query` runs every
// statement but the reads of the import's field definitions, which run on
// `definition_query`; both run in `transaction`, one transaction per input
// line. `read_transaction` is the read-only transaction bracketed around the
// reference reads before the first line.
#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace utimport {

// The connection of the data module. A base, so that it is built before and
// destroyed after every transaction and query of the module, whatever the
// order of the members: each of them is on the connection's list of users
// for as long as it lives (ConnectionUsers.h).
struct DataModuleConnection {
  Database connection;
};

class DataModule : public DataModuleConnection {
 public:
  // values: how the queries send their statements' values (the program: as
  // parameters; a test may compare with every statement as its text).
  explicit DataModule(StatementValues values = StatementValues::kAsParameters);

  // The queries run in `transaction`, which is therefore declared before
  // them: built first, destroyed last.
  Transaction transaction;
  Query query;
  Query definition_query;
  Transaction read_transaction;
};

}  // namespace utimport
