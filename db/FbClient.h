// FbClient: the Firebird client library, loaded at run time. A machine
// without it gets an Error when the first connection is tried (logged as a
// connection failure, exit code 2), never a loader error at start-up.
// Only the C API functions the client layer calls are bound.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace utimport {

struct FbClient {
  decltype(&isc_attach_database) attach_database;
  decltype(&isc_detach_database) detach_database;
  decltype(&isc_start_transaction) start_transaction;
  decltype(&isc_commit_transaction) commit_transaction;
  decltype(&isc_commit_retaining) commit_retaining;
  decltype(&isc_rollback_transaction) rollback_transaction;
  decltype(&isc_prepare_transaction) prepare_transaction;
  decltype(&isc_reconnect_transaction) reconnect_transaction;
  decltype(&isc_transaction_info) transaction_info;
  decltype(&isc_database_info) database_info;
  decltype(&isc_dsql_allocate_statement) dsql_allocate_statement;
  decltype(&isc_dsql_prepare) dsql_prepare;
  decltype(&isc_dsql_describe) dsql_describe;
  decltype(&isc_dsql_describe_bind) dsql_describe_bind;
  decltype(&isc_dsql_execute) dsql_execute;
  decltype(&isc_dsql_fetch) dsql_fetch;
  decltype(&isc_dsql_free_statement) dsql_free_statement;
  decltype(&isc_dsql_sql_info) dsql_sql_info;
  decltype(&isc_vax_integer) vax_integer;
  decltype(&isc_portable_integer) portable_integer;
  decltype(&fb_interpret) interpret;
  decltype(&isc_encode_timestamp) encode_timestamp;
  decltype(&isc_decode_timestamp) decode_timestamp;
};

// The client library, loaded on first use. The environment variable
// UTIMPORT_FBCLIENT may name the library file for a non-standard install;
// otherwise libfbclient.so.2 (fbclient.dll, then gds32.dll on Windows).
// Throws Error naming the library and the loader's reason.
const FbClient& Fb();

// Whether the status vector of a call reports a failure: an error vector
// (first item isc_arg_gds) with a nonzero error code. Warnings and success
// leave the code 0.
bool Failed(const ISC_STATUS* status);

// Throws Error with the server's message text when the status vector
// reports a failure: ConnectionLost when its codes say that the connection
// itself is gone (IsConnectionLoss), LockConflict when they say that another
// transaction holds what was asked for (IsLockConflict).
void CheckStatus(const ISC_STATUS* status);

// Throws the error that the failed status vector describes, as CheckStatus.
[[noreturn]] void ThrowStatus(const ISC_STATUS* status);

// Whether any error code of the status vector says that the connection is
// gone: network read or write errors, a lost connection, a database or
// attachment shut down.
bool IsConnectionLoss(const ISC_STATUS* status);

// Whether an error code of the status vector says that a row or a lock is
// held by another transaction: a lock conflict of a no-wait transaction, an
// update conflict, a deadlock.
bool IsLockConflict(const ISC_STATUS* status);

// The number of the transaction that a conflict names (the argument of
// isc_concurrent_transaction); 0 when the vector names none.
std::int64_t ConcurrentTransaction(const ISC_STATUS* status);

// The text of a status vector, one line per message, joined by CR LF.
std::string StatusText(const ISC_STATUS* status);

// One item of the answer of an info call (isc_database_info,
// isc_transaction_info, isc_dsql_sql_info): its tag, its value read as a
// whole number, and where the item after it begins.
struct InfoItem {
  char tag;
  std::int64_t value;
  std::size_t next;
};

// The item that begins at `at` of an info answer of size bytes; nothing
// when it does not fit in the answer or its value is not 1 to most_bytes
// bytes long.
std::optional<InfoItem> ReadInfoItem(const char* answer, std::size_t size, std::size_t at = 0, int most_bytes = 8);

}  // namespace utimport
