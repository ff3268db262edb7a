// Hostile field values and the probe that sends them through an importer.
//
// The values try to leave the literal they are placed in (quotes of both
// kinds, comment starts, ";"), to be taken for a statement parameter (":PWD"),
// to be altered on the way (bytes 0x80..0xFF, 0x98 which Windows-1251 leaves
// unassigned, "null"), or to be cut in the wrong place (the longest value a
// field allows, one character more, a doubled quote at the cut).
//
// The probe watches the database from inside: triggers on every table an
// importer may touch record each row written (table and insert, update or
// delete), and can make the k-th row write of a line fail, so that the line
// stops with the statement that wrote it left on the main query, as the
// record loop would log it. Applying a line once per row write, each time
// stopping one write later, gives the text of every data-changing statement
// of the line; the last application goes through. Generators and the run
// state are put back before each application, so the keys and the answers
// are those of a single application.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/Query.h"
#include "db/Transaction.h"
#include "db/TransactionOps.h"
#include "importers/Importers.h"
#include "input/LineSplitter.h"
#include "input/RecordLoop.h"
#include "platform/Error.h"
#include "tests/support/LineHarness.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace hostile {

// ---- the values -----------------------------------------------------------

// A value in Windows-1251 bytes for a field whose longest value is `width`
// characters; most values do not depend on it.
struct HostileValue {
  const char* name;
  std::string (*make)(int width);
};

// n characters, Latin, digits and Cyrillic by turns, so that a cut counts
// bytes of both halves of the code page.
inline std::string Filled(int n) {
  static const std::string kPattern = Win1251("Ab1Яж");
  std::string s;
  for (int i = 0; i < n; ++i) s += kPattern[i % kPattern.size()];
  return s;
}

inline std::string HighBytes() {
  std::string s;
  for (int b = 0x80; b <= 0xFF; ++b) s += static_cast<char>(b);
  return s;
}

inline const HostileValue kHostileValues[] = {
    {"SingleQuote", [](int) { return std::string("O'Brien"); }},
    {"DoubledQuotes", [](int) { return std::string("it''s"); }},
    {"OnlyQuotes", [](int) { return std::string("'''"); }},
    {"DoubleQuotes", [](int) { return std::string("say \"hi\""); }},
    {"LoneDoubleQuote", [](int) { return std::string("\""); }},
    {"Semicolons", [](int) { return std::string("a;b;;c;"); }},
    {"QuoteInjection", [](int) { return std::string("x'); delete from UT_CANARY; --"); }},
    {"WhereInjection", [](int) { return std::string("x') or ('1'='1"); }},
    {"DoubleQuoteInjection", [](int) { return std::string("x\" or \"1\"=\"1\") or (\"1\"=\"1"); }},
    {"DropInjection", [](int) { return std::string("\" ; drop table UT_CANARY; --"); }},
    {"LineComment", [](int) { return std::string("a -- b"); }},
    {"BlockComment", [](int) { return std::string("a /* b */ c"); }},
    {"OpenComment", [](int) { return std::string("/* open"); }},
    {"NamedParameter", [](int) { return std::string(":PWD"); }},
    {"ParameterLike", [](int) { return std::string("a:b :dt ?"); }},
    {"NullWord", [](int) { return std::string("null"); }},
    {"LikeWildcards", [](int) { return std::string("100%_x"); }},
    {"Backslashes", [](int) { return std::string("C:\\tmp\\x'y\\"); }},
    {"Tab", [](int) { return std::string("a\tb"); }},
    {"ControlCharacters",
     [](int) {
       return std::string(
           "a\x01\x1f"
           "b");
     }},
    // Looks like the assignments that the log masks (PWD) and that import 3
    // takes out of its list (GEOGRAPHYNAME).
    {"Assignments", [](int) { return std::string("a',PWD=null,GEOGRAPHYNAME='b"); }},
    {"Cyrillic", [](int) { return Win1251("Щербинка, ул. Ёлочная, д. 5"); }},
    {"Unassigned98",
     [](int) {
       return std::string(
           "a\x98"
           "b");
     }},
    {"HighBytes", [](int) { return HighBytes(); }},
    {"BlanksAroundQuotes", [](int) { return std::string("  'padded'  "); }},
    // A doubled quote wherever a cut falls, so that cuts at some limits
    // split one and at others do not.
    {"QuotesThroughout",
     [](int w) {
       std::string s;
       for (int i = 0; i < w; ++i) s += "a'";
       return s;
     }},
    {"LongestValue", [](int w) { return Filled(w); }},
    {"OneCharacterMore", [](int w) { return Filled(w + 1); }},
    // The doubled quote would straddle the cut: both quotes go.
    {"DoubledQuoteAcrossTheCut", [](int w) { return Filled(w - 1) + "'zz"; }},
    // The doubled quote ends exactly at the cut: it stays.
    {"DoubledQuoteAtTheCut", [](int w) { return Filled(w - 2) + "'zz"; }},
};

// Texts for fields read as numbers or dates: none of them is one, and each
// would change the statement if it went in unquoted.
inline const char* const kHostileNumbers[] = {
    "1; delete from UT_CANARY",
    "1 or 1=1",
    "1)",
    "1--",
    "1/*x*/",
    "1'",
    "'1'",
    "0x10",
    "1,5",
    ":dt",
    "-",
    "1 2",
    "1\x98",
};

// ---- what the field mapping makes of a value --------------------------------
// Written out here rather than taken from the program, so that the tests
// state the rule: trimmed, single quotes doubled, cut to `keep` characters
// (one more when the cut would split a doubled quote), trimmed again.

inline std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

inline std::string Quoted(const std::string& raw) {
  std::string q;
  for (char c : raw) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q;
}

inline std::string Unquoted(const std::string& quoted) {
  std::string raw;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    raw += quoted[i];
    if (quoted[i] == '\'' && i + 1 < quoted.size() && quoted[i + 1] == '\'') ++i;
  }
  return raw;
}

// The quoted form that GetFieldValue hands the importer.
inline std::string FieldValue(const std::string& raw, int keep) {
  std::string q = Quoted(TrimBlanks(raw));
  if (q.size() > static_cast<std::size_t>(keep)) {
    q.resize(keep);
    std::size_t quotes = 0;
    while (quotes < q.size() && q[q.size() - 1 - quotes] == '\'') ++quotes;
    if (quotes % 2 == 1) q.pop_back();
  }
  return TrimBlanks(q);
}

// A line of values divided by ';', each in double quotes (a double quote in
// it doubled), so that every value arrives whole whatever it holds.
inline std::string LineOf(const std::vector<std::string>& values) {
  std::string line;
  for (const std::string& v : values) {
    if (!line.empty()) line += ';';
    line += '"';
    for (char c : v) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

// Replaces every occurrence of each `from` in order of the list.
inline std::string Substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& map) {
  for (const auto& [from, to] : map) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size())
      out += text.substr(pos, hit - pos) + to;
    text = out + text.substr(pos);
  }
  return text;
}

// ---- the probe ------------------------------------------------------------

// What one line did.
struct LineRecord {
  std::vector<std::string> writes;  // the statement on q at each row write, in order
  std::vector<std::string> logged;  // the event-log entry of a line failing there (the PWD value masked)
  std::string last;                 // the statement on q when the line ended
  std::vector<std::string> audit;   // "TABLE:I|U|D" for each row written
  std::string error;                // what the line raised; empty when it went through
};

class Probe {
 public:
  // Adds the watching triggers to the tables (upper case) of h's database.
  Probe(LineHarness& h, const std::vector<std::string>& tables) : h_(h) { Install(tables); }

  // Runs one statement (Windows-1251) in a transaction of its own; the
  // statement goes to the server as it is.
  void Exec(const std::string& sql) {
    q_.SetSQL(sql);
    q_.ExecSQL();
    tr_.Commit();
  }

  // The first column of every row, as stored (Windows-1251 bytes), NULL as
  // "<null>".
  std::vector<std::string> Texts(const std::string& sql) {
    q_.SetSQL(sql);
    q_.Open();
    std::vector<std::string> rows;
    for (; !q_.Eof(); q_.Next()) rows.push_back(q_.Fields(0).IsNull() ? "<null>" : q_.Fields(0).AsString());
    q_.Close();
    tr_.Commit();
    return rows;
  }

  std::int32_t Int(const std::string& sql) {
    const std::vector<std::string> rows = Texts(sql);
    return rows.empty() ? 0 : std::stoi(rows[0]);
  }

  // Applies the line as the record loop does (split, own transaction,
  // importer, commit; a failure rolled back), stopping at each row write in
  // turn when `stops` is set. `generators` are put back before every
  // application.
  LineRecord Apply(const std::string& line, const std::vector<std::string>& generators, bool stops) {
    const std::vector<std::int32_t> values = Generators(generators);
    const RunAnswers saved_answers = h_.answers;
    const RunCounters saved_counters = h_.counters;
    Exec("delete from UT_AUDIT");
    LineRecord record;
    for (int stop_at = stops ? 1 : 0;; ++stop_at) {
      if (stop_at > 64) {
        ADD_FAILURE() << "the line never went through";
        return record;
      }
      SetGenerators(generators, values);
      h_.answers = saved_answers;
      h_.counters = saved_counters;
      SetStop(stop_at);
      h_.dm.query.SetSQL("");
      std::string error;
      try {
        ApplyRaw(line);
      } catch (const Error& e) {
        error = e.Message();
      }
      SetStop(0);
      if (error.find("UT_STOPPED") != std::string::npos) {
        record.writes.push_back(h_.dm.query.SQL());
        record.logged.push_back(LineFailureEntry(1, "e", h_.dm.query.CurrentStatement()));
        continue;
      }
      record.error = error;
      record.last = h_.dm.query.SQL();
      record.audit = Texts("select TableName||':'||Op from UT_AUDIT order by ID");
      return record;
    }
  }

  std::vector<std::int32_t> Generators(const std::vector<std::string>& names) {
    std::vector<std::int32_t> values;
    for (const std::string& g : names) values.push_back(Int("select gen_id(" + g + ",0) from rdb$database"));
    return values;
  }

  // Sets only those that differ: setting one is a change of metadata.
  void SetGenerators(const std::vector<std::string>& names, const std::vector<std::int32_t>& values) {
    const std::vector<std::int32_t> now = Generators(names);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (now[i] != values[i]) Exec(Format("set generator %s to %d", names[i], values[i]));
  }

 private:
  // UT_STEP counts the row writes of the transaction and fails the one
  // whose number the session's UT_STOP names. PSQL variables are written
  // without a colon: the client would take ":name" for a parameter.
  void Install(const std::vector<std::string>& tables) {
    Exec("create table UT_AUDIT (ID integer, TableName varchar(31), Op char(1))");
    Exec("create generator UT_AUDIT_ID");
    Exec("create table UT_CANARY (ID integer, Note varchar(20))");
    Exec("create exception UT_STOPPED 'stopped by the test'");
    Exec(
        "create procedure UT_STEP as "
        "declare variable n integer; declare variable stopAt integer; declare variable ignored integer; "
        "begin "
        "  n = coalesce(cast(rdb$get_context('USER_TRANSACTION', 'UT_N') as integer), 0) + 1; "
        "  ignored = rdb$set_context('USER_TRANSACTION', 'UT_N', n); "
        "  stopAt = cast(rdb$get_context('USER_SESSION', 'UT_STOP') as integer); "
        "  if (n = stopAt) then exception UT_STOPPED; "
        "end");
    for (const std::string& t : tables) {
      Exec("create trigger UT_S_" + t + " for " + t +
           " active before insert or update or delete position 32000 as begin execute procedure UT_STEP; end");
      Exec("create trigger UT_A_" + t + " for " + t +
           " active after insert or update or delete position 32000 as begin "
           "insert into UT_AUDIT (ID, TableName, Op) values (gen_id(UT_AUDIT_ID, 1), '" +
           t + "', case when inserting then 'I' when updating then 'U' else 'D' end); end");
    }
  }

  // 0 stops nothing.
  void SetStop(int stop_at) {
    Texts(stop_at == 0 ? std::string("select rdb$set_context('USER_SESSION', 'UT_STOP', null) from rdb$database")
                       : Format("select rdb$set_context('USER_SESSION', 'UT_STOP', %d) from rdb$database", stop_at));
  }

  // LineHarness::Apply for a line in Windows-1251 bytes, which UTF-8 cannot
  // carry when it holds 0x98.
  void ApplyRaw(const std::string& line) {
    ++h_.counters.line_number;
    SplitLine(line, h_.definition.divider, h_.line_values);
    RecordContext ctx{h_.values, h_.definition, h_.answers, *h_.line_fields, h_.dm, h_.regional, h_.now};
    BeginTransaction(h_.dm.transaction);
    try {
      ImportRecord(h_.definition.import_number, ctx);
      EndTransaction(h_.dm.transaction);
    } catch (...) {
      RollbackTransaction(h_.dm.transaction);
      throw;
    }
  }

  LineHarness& h_;
  Transaction tr_{h_.dm.connection, {"read_committed", "rec_version", "nowait"}};
  Query q_{tr_, StatementValues::kInText};
};

}  // namespace hostile

}  // namespace utimport
