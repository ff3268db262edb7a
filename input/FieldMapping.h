// FieldMapping: the fields of the current line by name. The import
// definition (tbExportFields) says where a field stands in the line, whether
// the line must carry it and whether it is a column of the import's base
// table. Nothing is cached: every call looks the definition up again, inside
// the line's transaction.
#pragma once

#include "importers/RecordContext.h"

namespace utimport {

class FieldMapping : public LineFields {
 public:
  FieldMapping(RunState& state, DataModule& dm) : state_(state), dm_(dm) {}

  // Runs its lookup on q1, so that BuildBaseTableLists can call it while it
  // walks its own result on q.
  std::string GetFieldValue(const std::string& name, int reserve) override;
  // Leaves q closed.
  BaseTableLists BuildBaseTableLists() override;
  int LengthLimit(const std::string& key) override;
  // The program runs unattended and asks nobody: skip all once skip_all is
  // set, otherwise replace all.
  int AskDuplicateAction(const std::string& caption, const std::string& question, int answers) override;

 private:
  RunState& state_;
  DataModule& dm_;
};

// Cuts value to at most keep characters; a cut that would leave half of a
// doubled single quote takes one character more.
std::string CutToLength(const std::string& value, int keep);

}  // namespace utimport
