// DataModule: the database side of the program. It owns the one connection,
// its two transactions and its two queries; every part of the program that
// touches the database uses these and no others. `q` runs every statement but the field-mapping
// lookups, which run on `q1`; both run in `tr`, one transaction per input
// line. `trR` is the read-only transaction bracketed around the reference
// reads before the first line.
#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace utimport {

class DataModule {
 public:
  DataModule();

  Database db;
  Transaction tr;
  Query q;
  Query q1;
  Transaction trR;
};

}  // namespace utimport
