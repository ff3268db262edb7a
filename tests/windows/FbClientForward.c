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
   isc_start_transaction do not, and are translated. So are the database
   name and the texts of the connection's parameters: the Windows library
   reads them in the ANSI code page, the native one in UTF-8. */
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

/* Of kernel32, with their Windows types: UINT and DWORD are 32 bits, WCHAR
   16. */
#define kCodePageAnsi 0u
#define kCodePageUtf8 65001u
WINDOWS_API int MultiByteToWideChar(unsigned int code_page, unsigned int flags, const char* text, int length,
                                    unsigned short* wide, int wide_length);
WINDOWS_API int WideCharToMultiByte(unsigned int code_page, unsigned int flags, const unsigned short* wide,
                                    int wide_length, char* text, int length, const char* default_char,
                                    int* used_default);

/* Text read in the ANSI code page, as UTF-8 into `out` (NUL-terminated);
   its length, or -1 when it does not fit. */
static int AnsiToUtf8(const char* text, int length, char* out, int out_size) {
  unsigned short wide[1024];
  if (length == 0) {
    out[0] = '\0';
    return 0;
  }
  const int wide_length = MultiByteToWideChar(kCodePageAnsi, 0, text, length, wide, 1024);
  if (wide_length == 0) return -1;
  const int utf8_length = WideCharToMultiByte(kCodePageUtf8, 0, wide, wide_length, out, out_size - 1, NULL, NULL);
  if (utf8_length == 0) return -1;
  out[utf8_length] = '\0';
  return utf8_length;
}

/* The texts among the parameters that the program sets. */
static int IsText(char tag) {
  return tag == isc_dpb_user_name || tag == isc_dpb_password || tag == isc_dpb_sql_role_name;
}

/* The Windows library reads the database name and the texts of the
   parameter block in the ANSI code page, unless the block says that they
   are UTF-8 (isc_dpb_utf8_filename); it then hands them on in UTF-8 and says
   so. That is done here: `name` and `dpb` become `utf8_name` and `utf8_dpb`.
   A block is a version byte, then items of a tag, a length byte and the
   value. 0 when the block says UTF-8 already, or something does not fit. */
static int ReadAsAnsi(const ISC_SCHAR* name, short name_length, const ISC_SCHAR* dpb, short dpb_length, char* utf8_name,
                      int name_size, char* utf8_dpb, int* utf8_dpb_length, int dpb_size) {
  if (dpb == NULL || dpb_length < 1) return 0;
  int out = 0;
  utf8_dpb[out++] = dpb[0];
  for (int at = 1; at + 1 < dpb_length; at += 2 + (unsigned char)dpb[at + 1]) {
    const char tag = dpb[at];
    const int length = (unsigned char)dpb[at + 1];
    if (tag == isc_dpb_utf8_filename || at + 2 + length > dpb_length) return 0;
    char value[1024];
    int value_length = length;
    if (IsText(tag)) {
      value_length = AnsiToUtf8(dpb + at + 2, length, value, sizeof value);
      if (value_length < 0 || value_length > 255) return 0;
    } else {
      memcpy(value, dpb + at + 2, length);
    }
    if (out + 2 + value_length + 2 > dpb_size) return 0;
    utf8_dpb[out++] = tag;
    utf8_dpb[out++] = (char)value_length;
    memcpy(utf8_dpb + out, value, value_length);
    out += value_length;
  }
  utf8_dpb[out++] = isc_dpb_utf8_filename;
  utf8_dpb[out++] = 0;
  *utf8_dpb_length = out;
  return AnsiToUtf8(name, name_length > 0 ? name_length : (int)strlen(name), utf8_name, name_size) >= 0;
}

WINDOWS_API ISC_STATUS Forward_isc_attach_database(ISC_STATUS* status, short name_length, const ISC_SCHAR* name,
                                                   isc_db_handle* db, short dpb_length, const ISC_SCHAR* dpb) {
  char utf8_name[4096];
  char utf8_dpb[4096];
  int utf8_dpb_length = 0;
  if (ReadAsAnsi(name, name_length, dpb, dpb_length, utf8_name, sizeof utf8_name, utf8_dpb, &utf8_dpb_length,
                 sizeof utf8_dpb))
    return isc_attach_database(status, 0, utf8_name, db, (short)utf8_dpb_length, utf8_dpb);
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

WINDOWS_API ISC_STATUS Forward_isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* stmt, unsigned short version,
                                                      XSQLDA* in) {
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

WINDOWS_API ISC_INT64 Forward_isc_portable_integer(const ISC_UCHAR* bytes, short length) {
  return isc_portable_integer(bytes, length);
}

WINDOWS_API ISC_STATUS Forward_isc_prepare_transaction(ISC_STATUS* status, isc_tr_handle* transaction) {
  return isc_prepare_transaction(status, transaction);
}

WINDOWS_API ISC_STATUS Forward_isc_reconnect_transaction(ISC_STATUS* status, isc_db_handle* database,
                                                         isc_tr_handle* transaction, short length,
                                                         const ISC_SCHAR* id) {
  return isc_reconnect_transaction(status, database, transaction, length, id);
}

WINDOWS_API ISC_STATUS Forward_isc_transaction_info(ISC_STATUS* status, isc_tr_handle* transaction, short item_length,
                                                    const ISC_SCHAR* items, short buffer_length, ISC_SCHAR* buffer) {
  return isc_transaction_info(status, transaction, item_length, items, buffer_length, buffer);
}

WINDOWS_API ISC_STATUS Forward_isc_database_info(ISC_STATUS* status, isc_db_handle* database, short item_length,
                                                 const ISC_SCHAR* items, short buffer_length, ISC_SCHAR* buffer) {
  return isc_database_info(status, database, item_length, items, buffer_length, buffer);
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
