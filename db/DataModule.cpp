#include "db/DataModule.h"

namespace utimport {

DataModule::DataModule(StatementValues values)
    : transaction(connection, {"read_committed", "rec_version", "nowait"}),
      query(transaction, values),
      definition_query(transaction, values),
      read_transaction(connection, {"read", "read_committed", "rec_version", "nowait"}) {
  connection.SetParam("lc_ctype", "WIN1251");
}

}  // namespace utimport
