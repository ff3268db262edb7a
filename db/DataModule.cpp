#include "db/DataModule.h"

namespace utimport {

DataModule::DataModule()
    : transaction(connection, {"read_committed", "rec_version", "nowait"}),
      query(transaction),
      definition_query(transaction),
      read_transaction(connection, {"read", "read_committed", "rec_version", "nowait"}) {
  connection.SetParam("lc_ctype", "WIN1251");
}

}  // namespace utimport
