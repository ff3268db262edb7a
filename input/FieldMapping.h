// FieldMapping: the fields of the current line by name. The import
// definition (tbExportFields) says where a field stands in the line, whether
// the line must carry it and whether it is a column of the import's base
// table. The definition is read once a line, inside the line's transaction,
// on the first lookup of that line (LineDefinition); a lookup in another
// transaction or for another line number reads it again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importers/ImportDefinition.h"
#include "importers/RecordContext.h"
#include "importers/RunAnswers.h"
#include "importers/RunCounters.h"
#include "input/LineDefinition.h"

namespace utimport {

class FieldMapping : public LineFields {
 public:
  // import: the definition of the run; counters: where it stands (the line
  // number); answers: whether "skip all" was said; line_fields: the values
  // of the line in hand, as the record loop split them.
  FieldMapping(const ImportDefinition& import, const RunCounters& counters, const RunAnswers& answers,
               const std::vector<std::string>& line_fields, DataModule& dm)
      : import_(import), counters_(counters), answers_(answers), line_fields_(line_fields), dm_(dm) {}

  // Reads the line's definition on definition_query when the line has not
  // read it yet.
  std::string GetFieldValue(const std::string& name, int reserve) override;
  // Sets on the data module's query, and leaves closed there, the
  // base-table statement that used to select the rows, so that a line
  // failing here is logged with it as before; the rows come from the line's
  // definition.
  BaseTableLists BuildBaseTableLists() override;
  int LengthLimit(const std::string& key) override;
  // The program runs unattended and asks nobody: skip all once skip_all is
  // set, otherwise replace all.
  int AskDuplicateAction(const std::string& caption, const std::string& question, int answers) override;

 private:
  // The definition of the line in hand, read when this line has not read it.
  const LineDefinition& Definition();

  const ImportDefinition& import_;
  const RunCounters& counters_;
  const RunAnswers& answers_;
  const std::vector<std::string>& line_fields_;
  DataModule& dm_;
  LineDefinition definition_;
  // Which line the definition was read for: the transaction it was read in
  // (Transaction::Serial), the line number and the import.
  bool read_ = false;
  std::uint64_t read_serial_ = 0;
  std::int32_t read_line_ = 0;
  std::int32_t read_import_ = 0;
};

// The length rule of the field values: the longest start of value whose
// quoted form (single quotes doubled, as a statement writes it) has at most
// keep characters. A quote counts twice, so where the limit falls between
// the two characters of its quoted form the quote goes as a whole.
std::string_view CutToLength(std::string_view value, int keep);

}  // namespace utimport
