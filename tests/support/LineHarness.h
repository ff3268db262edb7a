// LineHarness: a fresh test database with a connected data module, the run
// state of an import and its field mapping, for applying single lines by
// the record loop's own step (ApplyLine: split, own transaction, importer,
// commit; a failure is rolled back and rethrown) after its own reference
// reads. Setup and checks run through a
// separate transaction of the same connection, because an embedded database
// admits one process at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/DataModule.h"
#include "importers/RecordContext.h"
#include "input/FieldMapping.h"
#include "platform/Clock.h"
#include "tests/support/TableRows.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

class LineHarness {
 public:
  // divider: the field separator of the lines given to Apply; values: how
  // the data module's queries send their statements' values.
  explicit LineHarness(std::int32_t import_number, char divider = ';',
                       StatementValues values = StatementValues::kAsParameters);
  ~LineHarness();

  // Runs statements (UTF-8, ';'-separated is NOT supported: one statement
  // per call) and commits them.
  void Sql(const std::string& utf8_statement);
  // Adds a tbExportFields row for this import.
  void DefineField(const std::string& name, int index, bool required = false, bool base_table = false);
  // Sets a DBOptions row.
  void SetOption(const std::string& name, const std::string& value);
  // Reads the reference values by the record loop's own reads before its
  // first line: the emitter and the default tariff policy (its failure
  // passes on), then the reads of the import's bracket (those of import 5
  // and 6; a failure there is swallowed, as in a run).
  void ReadReferences();

  // Applies one line (UTF-8) in its own transaction. Throws what the
  // importer throws, after the rollback.
  void Apply(const std::string& utf8_line);
  // Applies a line that must fail and returns its message (UTF-8); empty,
  // with a test failure, when the line went through.
  std::string Failure(const std::string& utf8_line);

  // First column of the first row: as integer (NULL/no row: 0), as UTF-8
  // text (NULL/no row: empty), whether a row exists, and a row count.
  std::int32_t Int(const std::string& utf8_query);
  std::string Text(const std::string& utf8_query);
  bool Exists(const std::string& utf8_query);
  std::int32_t Count(const std::string& utf8_query);
  // First column of every row, as UTF-8 text (NULL: empty), in row order.
  std::vector<std::string> Texts(const std::string& utf8_query);

  // The rows as texts (UTF-8), "value|value", NULL shown as '~', in the
  // order asked for (see TableRows). A single column needs no joining: read
  // it with Texts.
  std::vector<std::string> Rows(const TableRows& rows);
  // The text of the one row; empty, with a test failure, unless there is
  // exactly one.
  std::string Row(const TableRows& rows);

  // The tables and the columns of each that a picture of the database shows.
  using TableColumns = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // Every row of the tables, one text per row ("table|value|value"), NULL
  // shown as '~', sorted within each table: two pictures are equal when the
  // line between them changed nothing there.
  std::vector<std::string> Rows(const TableColumns& tables);

  TestDatabase& Db() { return db_; }
  DataModule dm;  // made in the constructor, with its StatementValues
  // The run's parts, as a run holds them: the definition (import number and
  // divider from the constructor), the counters, the answers, and the
  // values of the line in hand.
  ImportDefinition definition;
  RunCounters counters;
  RunAnswers answers;
  std::vector<std::string> line_values;
  ReferenceValues values;
  FieldMapping fields{definition, counters, answers, line_values, dm};
  // What Apply hands to the importer as the line's fields; a test may put a
  // wrapper of `fields` here, e.g. one that gives other answers to the
  // repeated-record question.
  LineFields* line_fields = &fields;
  // What Apply hands to the importer as the regional settings; those of the
  // "C" locale unless a test sets others.
  RegionalSettings regional;
  // What Apply hands to the importer as the clock: the machine's, unless a
  // test sets another.
  std::function<LocalDateTime()> now = LocalNow;

 private:
  TestDatabase db_;
  std::unique_ptr<Transaction> check_tr_;
  std::unique_ptr<Query> check_q_;
};

}  // namespace utimport
