// A fresh Firebird database for one test, built from schema/schema.sql (and
// optional extra scripts) in a temporary directory of its own, and removed
// with that directory. Works through isql-fb only, independent of the
// program's own client layer. The schema is built once per engine and text
// of the schema, and copied for each test (see SchemaDatabase in the source).
//
// The server the tests go through, and the engine that makes the databases,
// come from the environment, with the machine's Firebird 3 as the default:
//   UTIMPORT_FIREBIRD_HOST           the server's address (127.0.0.1)
//   UTIMPORT_FIREBIRD_PORT           its port (3050)
//   UTIMPORT_FIREBIRD_PASSWORD_FILE  its SYSDBA password, as ISC_PASSWORD=...
//                                    (/etc/firebird/3.0/SYSDBA.password)
//   UTIMPORT_FIREBIRD4_CHROOT        make and query the databases with
//                                    Firebird 4's isql-fb in that chroot
// scripts/test_firebird4.sh sets them for its Firebird 4 server.
//
// The database is opened in embedded mode, which admits one process at a
// time: while the test or the program under test holds an attachment,
// Exec() and QueryText() fail with "Database already opened with engine
// instance". Close yours first, or let the program go through the server
// (ServerPath()).
#pragma once

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace utimport {

class TestDatabase {
 public:
  // A copy of the database that scripts/create_database.sh makes from
  // schema/schema.sql alone, then the extra scripts (UTF-8 files) in order,
  // each committed, in one isql session. Throws std::runtime_error on
  // failure.
  TestDatabase();
  explicit TestDatabase(const std::vector<std::string>& extra_scripts);

  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& dir() const { return dir_.path(); }
  const std::string& path() const { return path_; }  // <dir>/test.fdb

  // Runs an isql-fb script (UTF-8; sent in Windows-1251 over a WIN1251
  // connection, SQL dialect 1) and commits. The first failing statement stops
  // it and throws std::runtime_error with isql's message.
  // Use SET TERM for PSQL blocks, as in any isql script.
  void Exec(const std::string& utf8_sql) const;

  // Runs a query script like Exec and returns isql's output in UTF-8 without
  // headings: one line per row, each line trimmed, empty lines dropped,
  // joined by '\n'; NULL shows as <null>. isql pads columns, so for several
  // columns concatenate them (a || '|' || b). A dialect-1 DATE shows only its
  // day here: CAST(x AS VARCHAR(24)) gives the time as well.
  std::string QueryText(const std::string& utf8_sql) const;

  // Hands the directory and the file to the firebird user, so that the server
  // started by scripts/firebird_server.sh can open the database, and returns
  // ThroughServer(path()), e.g. "127.0.0.1:<path>".
  std::string ServerPath() const;

  // The major version of the engine that opens the database (3 or 4).
  int EngineMajorVersion() const;

 private:
  std::string RunIsql(const std::string& utf8_body) const;

  TempDir dir_;
  std::string path_;
};

// Runs an isql-fb script (UTF-8; sent in Windows-1251 over a WIN1251
// connection, SQL dialect 1) on a database (a path, or a connection string
// through a server) as SYSDBA, with the password when one is given, and
// commits; returns isql's output in UTF-8. The script goes through a file in
// scratch_dir. The first failing statement stops it and throws
// std::runtime_error with isql's message.
std::string RunIsqlScript(const std::string& scratch_dir, const std::string& database, const std::string& password,
                          const std::string& utf8_body);

// The connection string of a database file on the tests' server:
// "127.0.0.1:<path>", or "<host>/<port>:<path>" for another port.
std::string ThroughServer(const std::string& path);

// The SYSDBA password of the tests' server (ISC_PASSWORD in its password
// file). Throws when it cannot be read.
std::string SysdbaPassword();

}  // namespace utimport
