#include "db/DataModule.h"

namespace utimport {

DataModule::DataModule()
    : tr(db, {"read_committed", "rec_version", "nowait"}),
      q(tr),
      q1(tr),
      trR(db, {"read", "read_committed", "rec_version", "nowait"}) {
  db.SetParam("lc_ctype", "WIN1251");
}

}  // namespace utimport
