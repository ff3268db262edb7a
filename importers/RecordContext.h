// RecordContext: what the record loop hands to the importer of every line:
// the reference values read before the first line, the import's definition,
// the run's answers, the line's fields by name, the data module, the
// regional settings and the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "importers/BaseTableLists.h"
#include "importers/ImportDefinition.h"
#include "importers/RunAnswers.h"
#include "text/DateTime.h"
#include "text/RegionalSettings.h"

namespace utimport {

class DataModule;

struct ReferenceValues {
  std::int32_t emitter_kc_id = 0;
  std::int32_t default_tarif_politic_id = 0;
  std::int32_t current_term_id = 0;
  std::int32_t default_currency_id = 0;
};

// Answers to the repeated-record question; an answer is one code, the set
// offered is the sum of codes.
enum DuplicateAnswer : int {
  kAnswerReplace = 1,
  kAnswerReplaceAll = 2,
  kAnswerSkip = 4,
  kAnswerSkipAll = 8,
  kAnswerStop = 16,
};

// The fields of the current line by name, as the import definition maps
// them. Implemented by the record loop's field mapping.
class LineFields {
 public:
  virtual ~LineFields() = default;
  // The value, checked against the required flag and cut so that its
  // quoted form fits the field's length limit less reserve (CutToLength).
  // Throws Error.
  virtual std::string GetFieldValue(const std::string& name, int reserve) = 0;
  virtual BaseTableLists BuildBaseTableLists() = 0;
  // The length limit of the field-length table under key ("3_GEOGRAPHYNAME"),
  // for an importer that checks a length itself.
  virtual int LengthLimit(const std::string& key) = 0;
  virtual int AskDuplicateAction(const std::string& caption, const std::string& question, int answers) = 0;
};

struct RecordContext {
  ReferenceValues values;
  const ImportDefinition& definition;
  // The answers to the repeated-record question, which an importer records,
  // and the stop that the answer "stop" asks for.
  RunAnswers& answers;
  LineFields& fields;
  DataModule& dm;
  // How the line writes decimal numbers and dates (imports 5 and 6).
  RegionalSettings regional;
  // The local clock: the moment a blocked number is stamped with, and
  // "today" for the dates of import 6.
  std::function<LocalDateTime()> now;
};

}  // namespace utimport
