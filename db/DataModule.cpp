#include "db/DataModule.h"

namespace utimport {

DataModule::DataModule()
    : tr(db, {"read_committed", "rec_version", "nowait"}),
      q(db, tr),
      q1(db, tr),
      trR(db, {"read", "read_committed", "rec_version", "nowait"}) {
  db.SetParam("lc_ctype", "WIN1251");
}

}  // namespace utimport
