#include "db/FbClient.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "db/ConnectionLost.h"
#include "db/LockConflict.h"
#include "platform/Error.h"
#include "platform/SharedLibrary.h"

namespace utimport {

namespace {

std::vector<std::string> Candidates() {
  if (const char* custom = std::getenv("UTIMPORT_FBCLIENT"); custom && *custom) return {custom};
#ifdef _WIN32
  // gds32.dll is the name that older installations and InterBase give the
  // same interface.
  return {"fbclient.dll", "gds32.dll"};
#else
  return {"libfbclient.so.2", "libfbclient.so"};
#endif
}

template <typename F>
void Bind(void* lib, F& slot, const char* name) {
  void* sym = LibrarySymbol(lib, name);
  if (!sym) throw Error(std::string("Firebird client library lacks ") + name);
  slot = reinterpret_cast<F>(sym);
}

FbClient Load() {
  const LibraryLoad load = LoadFirstLibrary(Candidates());
  if (!load.handle) throw Error("Cannot load the Firebird client library: " + load.reasons);
  void* lib = load.handle;
  FbClient fb{};
  Bind(lib, fb.attach_database, "isc_attach_database");
  Bind(lib, fb.detach_database, "isc_detach_database");
  Bind(lib, fb.start_transaction, "isc_start_transaction");
  Bind(lib, fb.commit_transaction, "isc_commit_transaction");
  Bind(lib, fb.commit_retaining, "isc_commit_retaining");
  Bind(lib, fb.rollback_transaction, "isc_rollback_transaction");
  Bind(lib, fb.prepare_transaction, "isc_prepare_transaction");
  Bind(lib, fb.reconnect_transaction, "isc_reconnect_transaction");
  Bind(lib, fb.transaction_info, "isc_transaction_info");
  Bind(lib, fb.database_info, "isc_database_info");
  Bind(lib, fb.dsql_allocate_statement, "isc_dsql_allocate_statement");
  Bind(lib, fb.dsql_prepare, "isc_dsql_prepare");
  Bind(lib, fb.dsql_describe, "isc_dsql_describe");
  Bind(lib, fb.dsql_describe_bind, "isc_dsql_describe_bind");
  Bind(lib, fb.dsql_execute, "isc_dsql_execute");
  Bind(lib, fb.dsql_fetch, "isc_dsql_fetch");
  Bind(lib, fb.dsql_free_statement, "isc_dsql_free_statement");
  Bind(lib, fb.dsql_sql_info, "isc_dsql_sql_info");
  Bind(lib, fb.vax_integer, "isc_vax_integer");
  Bind(lib, fb.portable_integer, "isc_portable_integer");
  Bind(lib, fb.interpret, "fb_interpret");
  Bind(lib, fb.encode_timestamp, "isc_encode_timestamp");
  Bind(lib, fb.decode_timestamp, "isc_decode_timestamp");
  return fb;
}

}  // namespace

const FbClient& Fb() {
  // Every call of the C API asks for the library: once it is loaded, that
  // takes no lock. A failed load is retried at the next call, so the error
  // is reported to every caller that needs the library, not only the first.
  static std::atomic<const FbClient*> ready{nullptr};
  if (const FbClient* fb = ready.load(std::memory_order_acquire)) return *fb;
  static std::mutex mutex;
  static std::unique_ptr<FbClient> loaded;
  std::lock_guard<std::mutex> guard(mutex);
  if (!loaded) loaded = std::make_unique<FbClient>(Load());
  ready.store(loaded.get(), std::memory_order_release);
  return *loaded;
}

std::string StatusText(const ISC_STATUS* status) {
  std::string text;
  char buffer[1024];
  const ISC_STATUS* cursor = status;
  while (Fb().interpret(buffer, sizeof buffer, &cursor) > 0) {
    if (!text.empty()) text += "\r\n";
    text += buffer;
  }
  return text.empty() ? "Unknown database error" : text;
}

namespace {

// Calls item(kind, values) for each item of the status vector, values
// pointing at the item's value (a counted string: its length, then its
// text), until it returns true; true when one did. The vector ends with
// isc_arg_end within the status array.
template <typename Item>
bool AnyItem(const ISC_STATUS* status, Item item) {
  const ISC_STATUS* const end = status + ISC_STATUS_LENGTH - 1;
  for (const ISC_STATUS* p = status; p < end && *p != isc_arg_end;) {
    const ISC_STATUS kind = *p++;
    if (item(kind, p)) return true;
    p += kind == isc_arg_cstring ? 2 : 1;
  }
  return false;
}

template <std::size_t N>
bool HasErrorCode(const ISC_STATUS* status, const ISC_STATUS (&codes)[N]) {
  return AnyItem(status, [&codes](ISC_STATUS kind, const ISC_STATUS* values) {
    return kind == isc_arg_gds && std::find(std::begin(codes), std::end(codes), *values) != std::end(codes);
  });
}

// A whole number given as an argument: a number, or its decimal text (the
// remote protocol turns numbers into text on the way).
std::optional<std::int64_t> NumberArgument(ISC_STATUS kind, const ISC_STATUS* values) {
  if (kind == isc_arg_number) return static_cast<std::int64_t>(*values);
  std::string_view text;
  if ((kind == isc_arg_string || kind == isc_arg_interpreted) && *values != 0)
    text = reinterpret_cast<const char*>(*values);
  else if (kind == isc_arg_cstring && values[1] != 0)
    text = std::string_view(reinterpret_cast<const char*>(values[1]), static_cast<std::size_t>(values[0]));
  else
    return std::nullopt;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace

bool IsConnectionLoss(const ISC_STATUS* status) {
  static constexpr ISC_STATUS kLossCodes[] = {
      isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
      isc_conn_lost,     isc_shutdown,     isc_att_shutdown,  isc_net_server_shutdown,
  };
  return HasErrorCode(status, kLossCodes);
}

bool IsLockConflict(const ISC_STATUS* status) {
  static constexpr ISC_STATUS kConflictCodes[] = {isc_lock_conflict, isc_update_conflict, isc_deadlock};
  return HasErrorCode(status, kConflictCodes);
}

std::int64_t ConcurrentTransaction(const ISC_STATUS* status) {
  // isc_concurrent_transaction, and its number as the next item.
  bool named = false;
  std::int64_t number = 0;
  AnyItem(status, [&](ISC_STATUS kind, const ISC_STATUS* values) {
    if (named) {
      number = NumberArgument(kind, values).value_or(0);
      return true;
    }
    named = kind == isc_arg_gds && *values == isc_concurrent_transaction;
    return false;
  });
  return number;
}

void ThrowStatus(const ISC_STATUS* status) {
  if (IsConnectionLoss(status)) throw ConnectionLost(StatusText(status));
  if (IsLockConflict(status)) throw LockConflict(StatusText(status), ConcurrentTransaction(status));
  throw Error(StatusText(status));
}

std::optional<InfoItem> ReadInfoItem(const char* answer, std::size_t size, std::size_t at, int most_bytes) {
  if (at + 3 > size) return std::nullopt;
  const FbClient& fb = Fb();
  const short length = static_cast<short>(fb.vax_integer(answer + at + 1, 2));
  if (length <= 0 || length > most_bytes || at + 3 + static_cast<std::size_t>(length) > size) return std::nullopt;
  return InfoItem{answer[at], fb.portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer + at + 3), length),
                  at + 3 + static_cast<std::size_t>(length)};
}

bool Failed(const ISC_STATUS* status) { return status[0] == isc_arg_gds && status[1] != 0; }

void CheckStatus(const ISC_STATUS* status) {
  if (Failed(status)) ThrowStatus(status);
}

}  // namespace utimport
