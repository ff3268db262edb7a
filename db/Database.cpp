#include "db/Database.h"

#include <algorithm>

#include "db/ClientText.h"
#include "db/FbClient.h"
#include "platform/Error.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

bool SameName(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

// isc_dpb_set_bind of Firebird 4's ibase.h; older headers lack it. A Firebird
// 4 server then describes its newer types as the types that Firebird 3
// knows, so that an older client can prepare a statement whose result holds
// one ("Select * From tbExport" with such a column added). Firebird 3 skips
// an item that it does not know.
constexpr char kDpbSetBind = 93;
constexpr char kLegacyBindings[] = "TIME ZONE TO LEGACY;DECFLOAT TO LEGACY;INT128 TO LEGACY";

}  // namespace

Database::~Database() {
  try {
    Close();
  } catch (...) {
  }
}

void Database::SetParam(const std::string& name, const std::string& value) {
  auto it =
      std::find_if(params_.begin(), params_.end(), [&](const std::string& e) { return SameName(NameOf(e), name); });
  if (value.empty()) {
    if (it != params_.end()) params_.erase(it);
  } else if (it != params_.end()) {
    *it = name + "=" + value;
  } else {
    params_.push_back(name + "=" + value);
  }
}

std::vector<char> Database::BuildDpb() const {
  struct Known {
    const char* name;
    char tag;
  };
  static const Known kKnown[] = {{"user_name", isc_dpb_user_name},
                                 {"password", isc_dpb_password},
                                 {"lc_ctype", isc_dpb_lc_ctype},
                                 {"sql_role_name", isc_dpb_sql_role_name}};
  std::vector<char> dpb{isc_dpb_version1, isc_dpb_sql_dialect, 1, static_cast<char>(kSqlDialect)};
  dpb.push_back(kDpbSetBind);
  dpb.push_back(static_cast<char>(sizeof kLegacyBindings - 1));
  dpb.insert(dpb.end(), std::begin(kLegacyBindings), std::end(kLegacyBindings) - 1);
  for (const std::string& entry : params_) {
    std::string name = NameOf(entry);
    std::string value = entry.size() > name.size() ? entry.substr(name.size() + 1) : "";
    auto known =
        std::find_if(std::begin(kKnown), std::end(kKnown), [&](const Known& k) { return SameName(k.name, name); });
    if (known == std::end(kKnown)) throw Error("Unknown connection parameter \"" + name + "\"");
    // The library reads the user name and the password in the encoding of
    // the database name (ClientText). As they stand, a Cyrillic user name
    // from a Windows-1251 import.ini is a malformed string to the Linux
    // library, and one from a UTF-8 file another name to the Windows one.
    value = ClientText(value, kClientEncoding, "Connection parameter \"" + name + "\"", SameName(name, "password"));
    if (value.size() > 255) throw Error("Connection parameter \"" + name + "\" is too long");
    dpb.push_back(known->tag);
    dpb.push_back(static_cast<char>(value.size()));
    dpb.insert(dpb.end(), value.begin(), value.end());
  }
  if constexpr (kClientEncoding == ClientEncoding::kUtf8) {
    // The database name and the texts above go to the client library in
    // UTF-8 (ClientText), the way a Linux file system names files, and this
    // says so.
    dpb.push_back(isc_dpb_utf8_filename);
    dpb.push_back(0);
  }
  return dpb;
}

void Database::Open() {
  if (Connected()) return;
  const FbClient& fb = Fb();
  std::vector<char> dpb = BuildDpb();
  ISC_STATUS_ARRAY status{};
  const std::string file_name = ClientText(database_name_, kClientEncoding, "The database name");
  fb.attach_database(status, 0, file_name.c_str(), &handle_, static_cast<short>(dpb.size()), dpb.data());
  lost_ = false;
  if (Failed(status)) {
    handle_ = 0;
    Check(status);
  }
}

void Database::Close() {
  if (!Connected()) return;
  // The server refuses to detach with transactions open; what is still open
  // here was not meant to be kept.
  users_.ReleaseAll();
  ISC_STATUS_ARRAY status{};
  Fb().detach_database(status, &handle_);
  handle_ = 0;
  Check(status);
}

std::vector<std::int64_t> Database::LimboTransactions() {
  if (!Connected()) throw Error("Database not connected");
  const FbClient& fb = Fb();
  const ISC_SCHAR items[] = {isc_info_limbo, isc_info_end};
  // Room for some four thousand numbers: far more than a database can hold
  // in limbo and still be worked with.
  std::vector<ISC_SCHAR> answer(32768);
  ISC_STATUS_ARRAY status{};
  fb.database_info(status, &handle_, sizeof items, items, static_cast<short>(answer.size()), answer.data());
  Check(status);
  std::vector<std::int64_t> ids;
  for (std::optional<InfoItem> item = ReadInfoItem(answer.data(), answer.size()); item && item->tag == isc_info_limbo;
       item = ReadInfoItem(answer.data(), answer.size(), item->next))
    ids.push_back(item->value);
  return ids;
}

bool Database::ForcedWrites() {
  if (!Connected()) throw Error("Database not connected");
  const FbClient& fb = Fb();
  const ISC_SCHAR items[] = {isc_info_forced_writes, isc_info_end};
  ISC_SCHAR answer[16] = {};
  ISC_STATUS_ARRAY status{};
  fb.database_info(status, &handle_, sizeof items, items, sizeof answer, answer);
  Check(status);
  const std::optional<InfoItem> forced_writes = ReadInfoItem(answer, sizeof answer, 0, 4);
  if (!forced_writes || forced_writes->tag != isc_info_forced_writes)
    throw Error("The server did not tell whether the database writes with forced writes on");
  return forced_writes->value != 0;
}

void Database::ResolveLimbo(std::int64_t id, bool commit) {
  if (!Connected()) throw Error("Database not connected");
  const FbClient& fb = Fb();
  // The number as the server's own tools send it: four bytes while it
  // fits, eight beyond (Firebird 3 and later number transactions in 48
  // bits), least significant first.
  const int length = id > 0xFFFFFFFFll ? 8 : 4;
  ISC_SCHAR number[8];
  for (int i = 0; i < length; ++i) number[i] = static_cast<ISC_SCHAR>((id >> (8 * i)) & 0xFF);
  isc_tr_handle tr = 0;
  ISC_STATUS_ARRAY status{};
  fb.reconnect_transaction(status, &handle_, &tr, static_cast<short>(length), number);
  Check(status);
  if (commit)
    fb.commit_transaction(status, &tr);
  else
    fb.rollback_transaction(status, &tr);
  // A resolution that fails leaves the transaction in limbo, as it was:
  // undoing the decision would be worse than leaving it to the next try.
  Check(status);
}

void Database::Check(const ISC_STATUS* status) {
  if (Failed(status)) Throw(status);
}

void Database::Throw(const ISC_STATUS* status) {
  if (IsConnectionLoss(status)) lost_ = true;
  ThrowStatus(status);
}

}  // namespace utimport
