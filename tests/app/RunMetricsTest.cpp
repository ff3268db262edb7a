// --metrics-file: the figures of every run for a monitoring system, in the
// Prometheus text format that node_exporter's textfile collector reads,
// replaced whole at the end of every run, a failed or stopped one included.
#include "app/RunMetrics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BlockedNumbersSetup.h"
#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

RunFigures Figures(int exit_code) {
  RunFigures f;
  f.import_number = "4";
  f.start_time = 1767225600.25;
  f.end_time = 1767225612.5;
  f.seconds = 12.25;
  f.exit_code = exit_code;
  f.lines_taken = 10;
  f.lines_rejected = 3;
  return f;
}

// The samples of a metrics text, without its HELP and TYPE lines.
std::vector<std::string> Samples(const std::string& text) {
  std::vector<std::string> samples;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("#")) samples.push_back(line);
  return samples;
}

// The samples of the metrics file at path.
std::vector<std::string> SamplesOfFile(const std::string& path) { return Samples(FileText(path)); }

TEST(RunMetrics, EverySampleHasItsHelpAndTypeAndTheImportAsALabel) {
  const std::string text = MetricsText(Figures(1));
  const std::string labels = "{import=\"4\",mode=\"import\"}";
  EXPECT_EQ(Samples(text), (std::vector<std::string>{
                               "utimport_run_start_time_seconds" + labels + " 1767225600.250",
                               "utimport_run_end_time_seconds" + labels + " 1767225612.500",
                               "utimport_run_duration_seconds" + labels + " 12.250",
                               "utimport_run_exit_code" + labels + " 1",
                               "utimport_run_lines_taken" + labels + " 10",
                               "utimport_run_lines_imported" + labels + " 7",
                               "utimport_run_lines_rejected" + labels + " 3",
                               "utimport_last_completed_run_end_time_seconds" + labels + " 1767225612.500",
                           }));
  // Each sample follows its own HELP and TYPE lines, as the format asks.
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 24u);
  for (std::size_t i = 0; i < lines.size(); i += 3) {
    const std::string name = lines[i + 2].substr(0, lines[i + 2].find('{'));
    EXPECT_TRUE(lines[i].starts_with("# HELP " + name + " ")) << lines[i];
    EXPECT_EQ(lines[i + 1], "# TYPE " + name + " gauge");
  }
  EXPECT_TRUE(text.ends_with("\n"));
}

// A run that did not go to the end of its file keeps, from the file it
// replaces, the time of the last run that did, for its own import and mode
// only; without one, it gives none.
TEST(RunMetrics, LastCompletedRunIsCarriedOverByARunThatFailed) {
  const std::string previous = MetricsText(Figures(0));
  RunFigures failed = Figures(3);
  failed.end_time = 1767229999.0;
  EXPECT_EQ(Samples(MetricsText(failed, previous)).back(),
            "utimport_last_completed_run_end_time_seconds{import=\"4\",mode=\"import\"} 1767225612.500");
  EXPECT_EQ(Samples(MetricsText(failed)).back(), "utimport_run_lines_rejected{import=\"4\",mode=\"import\"} 3");
  RunFigures other = failed;
  other.import_number = "5";
  EXPECT_EQ(MetricsText(other, previous).find("utimport_last_completed"), std::string::npos);
  RunFigures check = failed;
  check.check = true;
  EXPECT_EQ(MetricsText(check, previous).find("utimport_last_completed"), std::string::npos);
}

TEST(RunMetrics, LabelValuesAreEscaped) {
  RunFigures f = Figures(3);
  f.import_number = "a\"b\\c\nd";
  EXPECT_NE(MetricsText(f).find("{import=\"a\\\"b\\\\c\\nd\",mode=\"import\"}"), std::string::npos);
}

TEST(RunMetrics, ADirectoryTakesOneFilePerImport) {
  TempDir dir("metrics");
  EXPECT_EQ(MetricsFilePath(dir.path(), "4", false), dir.path() + "/utimport_4.prom");
  EXPECT_EQ(MetricsFilePath(dir.path() + "/", "4", true), dir.path() + "/utimport_4_check.prom");
  EXPECT_EQ(MetricsFilePath(dir.path(), "../4", false), dir.path() + "/utimport_unknown.prom");
  EXPECT_EQ(MetricsFilePath(dir.path() + "/u.prom", "4", false), dir.path() + "/u.prom");
}

// Through the program: a run that fails to connect writes its figures too,
// readable by the monitoring's account whatever the umask; a second run
// replaces them; a file that cannot be written is said on standard error
// and changes no exit code.
TEST(RunMetricsProcess, EveryRunLeavesItsFiguresForTheCollector) {
  TempDir dir("metrics");
  InstalledCopy copy(dir.path());
  copy.WriteIni(IniText(dir.path() + "/missing.fdb"));
  const std::string collector = dir.path() + "/textfile";
  fs::create_directory(collector);
  RunOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  const mode_t umask_before = umask(077);  // as tight as a service could have it
  const RunResult failed = copy.Run({"--metrics-file", collector, "--", "4"}, options);
  umask(umask_before);
  EXPECT_EQ(failed.exit_code, 2) << copy.last_output();
  const std::string file = collector + "/utimport_4.prom";
  const std::vector<std::string> samples = SamplesOfFile(file);
  ASSERT_EQ(samples.size(), 7u);
  EXPECT_EQ(samples[3], "utimport_run_exit_code{import=\"4\",mode=\"import\"} 2");
  EXPECT_EQ(samples[4], "utimport_run_lines_taken{import=\"4\",mode=\"import\"} 0");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // Nothing of the write is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(collector), fs::directory_iterator()), 1);

  const RunResult unwritable = copy.Run({"--metrics-file", dir.path() + "/no/such/dir/u.prom", "4"}, options);
  EXPECT_EQ(unwritable.exit_code, 2);
  EXPECT_NE(unwritable.errors.find("Не удалось записать показатели запуска в файл \"" + dir.path() +
                                   "/no/such/dir/u.prom\": No such file or directory"),
            std::string::npos)
      << unwritable.errors;
}

// A complete run of a real import: the figures say what the log says.
TEST(RunMetricsProcess, FiguresOfARunWithRejectedLines) {
  BlockedNumbersSetup setup("5550001;1\r\n;1\r\n5550002;1\r\n");
  const std::string file = setup.base.dir() + "/u.prom";
  const RunResult r = setup.copy.Run({"4", "--metrics-file=" + file});
  EXPECT_EQ(r.exit_code, 1) << setup.copy.last_output();
  const std::vector<std::string> samples = SamplesOfFile(file);
  ASSERT_EQ(samples.size(), 8u);
  EXPECT_EQ(samples[3], "utimport_run_exit_code{import=\"4\",mode=\"import\"} 1");
  EXPECT_EQ(samples[4], "utimport_run_lines_taken{import=\"4\",mode=\"import\"} 3");
  EXPECT_EQ(samples[5], "utimport_run_lines_imported{import=\"4\",mode=\"import\"} 2");
  EXPECT_EQ(samples[6], "utimport_run_lines_rejected{import=\"4\",mode=\"import\"} 1");
  // The end of this run is the end of the last completed one.
  EXPECT_EQ(samples[7].substr(samples[7].find(' ')), samples[1].substr(samples[1].find(' ')));
}

}  // namespace

}  // namespace utimport
