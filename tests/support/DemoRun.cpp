#include "tests/support/DemoRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/TextHelpers.h"

namespace utimport {

void WriteDemo(const std::string& dir) {
  RunOptions in_the_sources;
  in_the_sources.work_dir = UT_SOURCE_DIR;
  const CommandResult r = RunCommand({"bash", "-c",
                                      "source scripts/demo_inputs.sh && write_demo_scripts \"$1\" \"$1/\" && "
                                      "for n in \"${DEMO_IMPORTS[@]}\"; do write_demo_input \"$1\" \"$n\"; done",
                                      "demo", dir},
                                     in_the_sources);
  if (r.exit_code != 0) throw std::runtime_error("writing the demo's files failed: " + r.errors);
}

// One isql session reads them all (a session per table cost the tests here
// seconds each): each table's rows follow a line that names it.
std::string DatabaseContents(const TestDatabase& db) {
  std::vector<std::string> headings;
  std::string script;
  std::istringstream names(
      db.QueryText("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                   "AND RDB$VIEW_BLR IS NULL ORDER BY 1;"));
  for (std::string table; std::getline(names, table);) {
    headings.push_back("== " + table);
    script += "SELECT " + QuotedSqlString(headings.back()) + " FROM RDB$DATABASE;\nSELECT * FROM " + table + ";\n";
  }
  std::vector<std::vector<std::string>> rows(headings.size());
  std::size_t table = 0;
  std::istringstream in(headings.empty() ? "" : db.QueryText(script));
  for (std::string line; std::getline(in, line);) {
    if (table < headings.size() && line == headings[table]) {
      ++table;
    } else if (table == 0) {
      ADD_FAILURE() << "a row before the first table's heading: " << line;
    } else {
      rows[table - 1].push_back(line);
    }
  }
  EXPECT_EQ(table, headings.size()) << "headings missing from the output";
  std::string all;
  for (std::size_t i = 0; i < headings.size(); ++i) {
    std::sort(rows[i].begin(), rows[i].end());
    all += headings[i] + "\n";
    for (const std::string& line : rows[i]) all += line + "\n";
  }
  return all;
}

RunOptions RussianRegionalSettings() {
  RunOptions options;
  options.env = {"LC_ALL=ru_RU.UTF-8"};
  return options;
}

}  // namespace utimport
