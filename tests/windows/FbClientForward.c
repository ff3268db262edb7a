/* The functions of fbclient.spec: a Winelib fbclient.dll that lets the
   Windows executables talk to the real Firebird client library of the
   machine (libfbclient.so.2, of their bitness) under Wine. Test support
   for scripts/test_windows.sh; never shipped.

   Compiled by the native compiler against the native ibase.h, so that the
   calls into the library are native calls; only the functions seen by the
   Windows program carry the Windows calling conventions. The structures the
   program hands over (status vectors, handles, XSQLDA and XSQLVAR, ISC_QUAD,
   ISC_TIMESTAMP) have the same sizes and offsets on both sides, 32- and
   64-bit, and pass unchanged; struct tm and the variable arguments of
   isc_start_transaction do not, and are translated. */
#include <ibase.h>
#include <stdarg.h>
#include <stddef.h>
#include <string.h>
#include <time.h>

#if defined(__x86_64__)
/* 64-bit Windows has one convention, Microsoft's, variadic or not. */
#define WINDOWS_API __attribute__((ms_abi))
#define WINDOWS_VARARGS __attribute__((ms_abi))
#define WindowsVaList __builtin_ms_va_list
#define WindowsVaStart __builtin_ms_va_start
#define WindowsVaEnd __builtin_ms_va_end
#elif defined(__i386__)
/* ISC_EXPORT is __stdcall on Windows, ISC_EXPORT_VARARG __cdecl, which is
   also how 32-bit Linux passes variable arguments. */
#define WINDOWS_API __attribute__((stdcall))
#define WINDOWS_VARARGS __attribute__((cdecl))
#define WindowsVaList va_list
#define WindowsVaStart va_start
#define WindowsVaEnd va_end
#else
#error "fbclient.dll for Wine is built for i386 and x86_64 only"
#endif

/* The C runtime's struct tm on Windows is the first nine ints of glibc's
   (tm_sec to tm_isdst); glibc's goes on with tm_gmtoff and tm_zone, which a
   Windows caller has no room for. */
struct WindowsTm {
  int fields[9];
};
_Static_assert(offsetof(struct tm, tm_isdst) == 8 * sizeof(int), "glibc's struct tm starts with nine ints");

/* One database of isc_start_multiple: what isc_start_transaction takes as
   three variable arguments per database. */
struct TransactionElement {
  isc_db_handle* database;
  int tpb_length;
  const ISC_SCHAR* tpb;
};

WINDOWS_API ISC_STATUS Forward_isc_attach_database(ISC_STATUS* status, short name_length, const ISC_SCHAR* name,
                                                   isc_db_handle* db, short dpb_length, const ISC_SCHAR* dpb) {
  return isc_attach_database(status, name_length, name, db, dpb_length, dpb);
}

WINDOWS_API ISC_STATUS Forward_isc_detach_database(ISC_STATUS* status, isc_db_handle* db) {
  return isc_detach_database(status, db);
}

/* Count times: a database handle pointer, the length of its parameter
   block (an int, however the caller declared it: variadic arguments are
   promoted) and the block. */
WINDOWS_VARARGS ISC_STATUS Forward_isc_start_transaction(ISC_STATUS* status, isc_tr_handle* tr, short count, ...) {
  struct TransactionElement elements[count > 0 ? count : 1];
  WindowsVaList args;
  WindowsVaStart(args, count);
  for (short i = 0; i < count; ++i) {
    elements[i].database = __builtin_va_arg(args, isc_db_handle*);
    elements[i].tpb_length = __builtin_va_arg(args, int);
    elements[i].tpb = __builtin_va_arg(args, const ISC_SCHAR*);
  }
  WindowsVaEnd(args);
  return isc_start_multiple(status, tr, count, elements);
}

WINDOWS_API ISC_STATUS Forward_isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
  return isc_commit_transaction(status, tr);
}

WINDOWS_API ISC_STATUS Forward_isc_commit_retaining(ISC_STATUS* status, isc_tr_handle* tr) {
  return isc_commit_retaining(status, tr);
}

WINDOWS_API ISC_STATUS Forward_isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
  return isc_rollback_transaction(status, tr);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db,
                                                           isc_stmt_handle* stmt) {
  return isc_dsql_allocate_statement(status, db, stmt);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt,
                                                unsigned short length, const ISC_SCHAR* sql, unsigned short dialect,
                                                XSQLDA* out) {
  return isc_dsql_prepare(status, tr, stmt, length, sql, dialect, out);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version,
                                                 XSQLDA* out) {
  return isc_dsql_describe(status, stmt, version, out);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* stmt,
                                                      unsigned short version, XSQLDA* in) {
  return isc_dsql_describe_bind(status, stmt, version, in);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tr, isc_stmt_handle* stmt,
                                                unsigned short version, const XSQLDA* in) {
  return isc_dsql_execute(status, tr, stmt, version, in);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version,
                                              const XSQLDA* out) {
  return isc_dsql_fetch(status, stmt, version, out);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* stmt,
                                                       unsigned short option) {
  return isc_dsql_free_statement(status, stmt, option);
}

WINDOWS_API ISC_STATUS Forward_isc_dsql_sql_info(ISC_STATUS* status, isc_stmt_handle* stmt, short items_length,
                                                 const ISC_SCHAR* items, short buffer_length, ISC_SCHAR* buffer) {
  return isc_dsql_sql_info(status, stmt, items_length, items, buffer_length, buffer);
}

WINDOWS_API ISC_LONG Forward_isc_vax_integer(const ISC_SCHAR* bytes, short length) {
  return isc_vax_integer(bytes, length);
}

WINDOWS_API ISC_LONG Forward_fb_interpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** vector) {
  return fb_interpret(buffer, size, vector);
}

WINDOWS_API void Forward_isc_encode_timestamp(const void* windows_tm, ISC_TIMESTAMP* stamp) {
  struct tm native;
  memset(&native, 0, sizeof native);
  memcpy(&native, windows_tm, sizeof(struct WindowsTm));
  isc_encode_timestamp(&native, stamp);
}

WINDOWS_API void Forward_isc_decode_timestamp(const ISC_TIMESTAMP* stamp, void* windows_tm) {
  struct tm native;
  memset(&native, 0, sizeof native);
  isc_decode_timestamp(stamp, &native);
  memcpy(windows_tm, &native, sizeof(struct WindowsTm));
}
