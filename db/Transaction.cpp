#include "db/Transaction.h"

#include <algorithm>

#include "db/Database.h"
#include "db/FbClient.h"
#include "platform/Error.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

constexpr const char* kMsgNotActive = "Transaction is not active";

}  // namespace

Transaction::Transaction(Database& db, std::vector<std::string> params) : db_(db), params_(std::move(params)) {
  db_.Users().Add(*this, ConnectionUsers::Holds::kTransaction);
}

Transaction::~Transaction() {
  RollbackQuietly();
  db_.Users().Remove(*this);
}

const std::vector<char>& Transaction::Tpb() {
  if (!tpb_.empty()) return tpb_;
  struct Known {
    const char* name;
    char tag;
  };
  static const Known kKnown[] = {{"read_committed", isc_tpb_read_committed},
                                 {"rec_version", isc_tpb_rec_version},
                                 {"no_rec_version", isc_tpb_no_rec_version},
                                 {"nowait", isc_tpb_nowait},
                                 {"wait", isc_tpb_wait},
                                 {"read", isc_tpb_read},
                                 {"write", isc_tpb_write},
                                 {"concurrency", isc_tpb_concurrency},
                                 {"consistency", isc_tpb_consistency}};
  std::vector<char> tpb{isc_tpb_version3};
  for (const std::string& p : params_) {
    auto known = std::find_if(std::begin(kKnown), std::end(kKnown),
                              [&](const Known& k) { return UpperCase(k.name) == UpperCase(p); });
    if (known == std::end(kKnown)) throw Error("Unknown transaction parameter \"" + p + "\"");
    tpb.push_back(known->tag);
  }
  tpb_ = std::move(tpb);
  return tpb_;
}

void Transaction::Start() {
  if (Active()) throw Error("Transaction is already active");
  if (!db_.Connected()) throw Error("Database not connected");
  const std::vector<char>& tpb = Tpb();
  ++serial_;
  ISC_STATUS_ARRAY status{};
  Fb().start_transaction(status, &handle_, 1, db_.Handle(), static_cast<unsigned short>(tpb.size()), tpb.data());
  if (Failed(status)) handle_ = 0;
  db_.Check(status);
}

void Transaction::Commit() {
  if (!Active()) throw Error(kMsgNotActive);
  ++serial_;
  ISC_STATUS_ARRAY status{};
  Fb().commit_transaction(status, &handle_);
  db_.Check(status);
  prepared_ = false;
}

void Transaction::CommitRetaining() {
  if (!Active()) throw Error(kMsgNotActive);
  ++serial_;
  ISC_STATUS_ARRAY status{};
  Fb().commit_retaining(status, &handle_);
  db_.Check(status);
}

void Transaction::Rollback() {
  if (!Active()) throw Error(kMsgNotActive);
  ++serial_;
  ISC_STATUS_ARRAY status{};
  Fb().rollback_transaction(status, &handle_);
  db_.Check(status);
  prepared_ = false;
}

void Transaction::Prepare() {
  if (!Active()) throw Error(kMsgNotActive);
  ISC_STATUS_ARRAY status{};
  Fb().prepare_transaction(status, &handle_);
  db_.Check(status);
  prepared_ = true;
}

std::int64_t Transaction::Id() {
  if (!Active()) throw Error(kMsgNotActive);
  const ISC_SCHAR items[] = {isc_info_tra_id};
  ISC_SCHAR answer[32] = {};
  ISC_STATUS_ARRAY status{};
  Fb().transaction_info(status, &handle_, sizeof items, items, sizeof answer, answer);
  db_.Check(status);
  const std::optional<InfoItem> id = ReadInfoItem(answer, sizeof answer);
  if (!id || id->tag != isc_info_tra_id) throw Error("The server did not tell the transaction's number");
  return id->value;
}

void Transaction::RollbackQuietly() {
  if (!Active()) return;
  ++serial_;
  if (prepared_) {
    // Its fate is decided elsewhere (Database::ResolveLimbo): let go of the
    // handle, and the server keeps the transaction in limbo.
    handle_ = 0;
    prepared_ = false;
    return;
  }
  ISC_STATUS_ARRAY status{};
  Fb().rollback_transaction(status, &handle_);
  handle_ = 0;  // the handle is useless either way once the connection goes
}

}  // namespace utimport
