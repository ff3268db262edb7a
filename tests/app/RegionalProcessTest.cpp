// The executable reads rates and dates by the regional settings of the
// locale it runs under (LC_NUMERIC, LC_TIME): a decimal comma and day.month.year
// under Russian settings, a decimal point and month/day/year under "C". A
// rate that does not read as a number there rejects its line.
// scripts/ensure_locale.sh makes sure that ru_RU.UTF-8 exists.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct LocaleRun {
  const char* name;
  const char* lc_all;
  const char* tariff_line;      // import 5: policy;service;rate 1;rate 2
  const char* activation_line;  // import 6: account;first use
  const char* rates;            // Tarif1*10|Tarif2*10 afterwards; empty: no tariff stored
  const char* first_access;     // FirstAccess afterwards
  const char* tariff_failure;   // the rejected tariff line's message (UTF-8); empty: imported
};

const LocaleRun kLocaleRuns[] = {
    {"Russian", "LC_ALL=ru_RU.UTF-8", "7;1;1,5;2,5", "100;31.05.2006 14:30:00", "15|25", "31-MAY-2006 14:30:00.0000",
     ""},
    {"C", "LC_ALL=C", "7;1;1.5;2.5", "100;05/31/2006 14:30:00", "15|25", "31-MAY-2006 14:30:00.0000", ""},
    // Rates written with a decimal comma, read by the point of "C" (a
    // scheduler's bare environment): rejected, never stored as 0.
    {"RussianRatesUnderC", "LC_ALL=C", "7;1;0,75;1,25", "100;05/31/2006 14:30:00", "", "31-MAY-2006 14:30:00.0000",
     "Неправильно определен \"Тариф 1\": \"0,75\" не является числом"},
};

// The definition rows of an import: every field the importer reads must have
// one; those beyond the end of a line read empty.
std::string Fields(int import_number, const std::vector<std::string>& names) {
  std::string sql;
  for (std::size_t i = 0; i < names.size(); ++i)
    sql += "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) VALUES (" +
           std::to_string(import_number) + ", '" + names[i] + "', " + std::to_string(i + 1) + ", 0, 0);\n";
  return sql;
}

class RegionalProcessTest : public ::testing::TestWithParam<LocaleRun> {
 protected:
  RegionalProcessTest() : copy(base.dir()) {
    base.Exec(
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('KCNAME', '3');\n"
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('CURRENCY', '2');\n"
        "INSERT INTO tbTerms (TermID, StartDate, TermName) VALUES (1, '2000-01-01', 'Основной');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (5, 'Тарифы', 59, 0, '" +
        base.dir() + "/tariffs.txt');\n" +
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (6, 'Активация', 59, 0, '" +
        base.dir() + "/activation.txt');\n" +
        Fields(5, {"TARIFPOLITICID", "SERVICEID", "TARIF1", "TARIF2", "FULLCODE", "GEOGRAPHYNAME", "OUTPUTZONEID",
                   "INPUTZONEID", "CURRENCYID", "GRAPHID", "PARAMID"}) +
        Fields(6, {"ACCOUNTID", "FIRSTACCESS", "STARTTIME", "DAYSLIMIT"}) +
        "INSERT INTO tbAccounts (EmitterKCID, AccountID, FIO) VALUES (3, 100, 'Счет');\n");
    copy.WriteIni(IniText(base.path()));
  }

  // Runs the import on one line; failure: the message it is rejected with
  // (UTF-8), empty when it must be imported.
  void Import(const std::string& number, const std::string& file, const std::string& line,
              const std::string& failure = "") {
    std::ofstream(base.dir() + "/" + file, std::ios::binary) << line << "\r\n";
    RunOptions options;
    options.env = {GetParam().lc_all};
    copy.ClearLogs();
    const RunResult r = copy.Run({number}, options);
    EXPECT_EQ(r.exit_code, failure.empty() ? 0 : 1) << copy.last_output();
    EXPECT_EQ(copy.ImportLogUtf8(), failure.empty() ? "" : line + "\r\n") << Utf8(r.log);
    if (!failure.empty()) {
      EXPECT_NE(Utf8(r.log).find("Ошибка при импорте строки № 1  " + failure + "\r\n"), std::string::npos)
          << Utf8(r.log);
    }
  }

  TestDatabase base;
  InstalledCopy copy;
};

TEST_P(RegionalProcessTest, RatesAndDatesFollowTheLocale) {
  const LocaleRun& c = GetParam();
  Import("5", "tariffs.txt", c.tariff_line, c.tariff_failure);
  Import("6", "activation.txt", c.activation_line);
  EXPECT_EQ(base.QueryText("select cast(Tarif1*10 as integer)||'|'||cast(Tarif2*10 as integer) from tbMtrParams;"),
            c.rates);
  EXPECT_EQ(base.QueryText("select cast(FirstAccess as varchar(30)) from tbAccounts where AccountID=100;"),
            c.first_access);
  EXPECT_EQ(base.QueryText("select Status from tbAccountsUpdate where EmitterKCID=3 and AccountID=100;"), "0");
}

INSTANTIATE_TEST_SUITE_P(Locales, RegionalProcessTest, ::testing::ValuesIn(kLocaleRuns), CaseName());

}  // namespace

}  // namespace utimport
