// The statements of a line: building one from its template and the line's
// values, as the importers do for every statement (the telephone insert of
// import 1, six texts and two numbers); reading its template, which the
// query does once for each shape; judging whether its values travel as
// parameters of the prepared template, which the query does for every
// statement; and its text as the event log shows it, which a failed line
// costs once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/micro/SampleLines.h"
#include "db/LiteralParams.h"
#include "db/NamedParams.h"
#include "db/SqlStatement.h"

using namespace utimport;

namespace {

constexpr const char* kInsertPhone =
    "insert into tbPhones(EmitterKCID,AccountID,NumberA,GName,Street,House,Appartment,AdditionalInfo) "
    "values(%d,%d,'%s','%s','%s','%s','%s','%s')";
constexpr std::size_t kLines = 1000;
constexpr std::size_t kFields = 10;

SqlStatement InsertOf(const std::vector<std::string>& values, std::size_t line) {
  const std::string* f = &values[line * kFields];
  return SqlStatement::Bind(kInsertPhone, 3, -static_cast<int>(line), f[2], f[3], f[4], f[5], f[6], f[9]);
}

// The insert of every sample line, built before the measure.
std::vector<SqlStatement> Inserts(benchmark::State& state) {
  const std::vector<std::string> values = SampleValues(kLines);
  if (values.size() != kLines * kFields) state.SkipWithError("the sample lines have another number of fields");
  std::vector<SqlStatement> statements;
  for (std::size_t line = 0; line < kLines && values.size() == kLines * kFields; ++line)
    statements.push_back(InsertOf(values, line));
  return statements;
}

void BM_BindStatement(benchmark::State& state) {
  const std::vector<std::string> values = SampleValues(kLines);
  if (values.size() != kLines * kFields) state.SkipWithError("the sample lines have another number of fields");
  std::size_t line = 0;
  for (auto _ : state) {
    SqlStatement s = InsertOf(values, line);
    benchmark::DoNotOptimize(s.Template().data());
    if (++line == kLines) line = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BindStatement);

// What the query reads of a template when it first prepares it: the
// template's own parameters and the places of its values.
void BM_ParseTemplate(benchmark::State& state) {
  const std::vector<SqlStatement> statements = Inserts(state);
  ParsedStatement parsed;
  std::size_t line = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseTemplate(statements[line], parsed));
    if (++line == kLines) line = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTemplate);

// What the query asks of every statement before it runs its prepared
// template: whether each value keeps to itself at its place and fits the
// parameter there, as the server describes the columns of tbPhones.
void BM_ValuesTravel(benchmark::State& state) {
  const std::vector<SqlStatement> statements = Inserts(state);
  ParsedStatement parsed;
  if (!ParseTemplate(statements[0], parsed)) state.SkipWithError("the template does not read as its text");
  std::vector<InputShape> shapes(2, InputShape{SQL_LONG, 4, 0, 0});
  shapes.resize(parsed.slots.size(), InputShape{SQL_VARYING, 100, 52, 0});
  std::size_t line = 0;
  for (auto _ : state) {
    const SqlStatement& s = statements[line];
    benchmark::DoNotOptimize(ValuesStandAlone(s) && LiteralsFit(s, parsed.slots, shapes));
    if (++line == kLines) line = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValuesTravel);

void BM_StatementText(benchmark::State& state) {
  const std::vector<SqlStatement> statements = Inserts(state);
  std::size_t line = 0;
  for (auto _ : state) {
    std::string text = statements[line].MaskedText("PWD");
    benchmark::DoNotOptimize(text.data());
    if (++line == kLines) line = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatementText);

}  // namespace
