// Firebird 4's newer types (INT128, DECFLOAT, TIMESTAMP WITH TIME ZONE)
// through the client layer, embedded and through the server. The connection
// asks for their legacy forms, which any client reads, the Firebird 3
// client included; a session that binds them natively reads the same
// numbers and timestamps with a Firebird 4 client. Firebird 3 has none of
// these types: there only the connection itself is checked, with the
// binding request that it skips. scripts/test_firebird4.sh runs these tests
// on Firebird 4.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/Error.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

enum class Route { Embedded, ThroughTheServer };

// The major version of the client library that the client layer loaded
// (3 or 4), from its version text ("LI-V6.3.5.3140 Firebird 4.0": the V
// number is InterBase's, kept for old programs).
int ClientMajorVersion() {
  const char* custom = std::getenv("UTIMPORT_FBCLIENT");
  void* lib = dlopen(custom && *custom ? custom : "libfbclient.so.2", RTLD_NOW);
  if (!lib) throw std::runtime_error(dlerror());
  using Version = void (*)(char*);
  auto version = reinterpret_cast<Version>(dlsym(lib, "isc_get_client_version"));
  char text[256] = {};
  if (version) version(text);
  dlclose(lib);
  const std::string found(text);
  const std::size_t at = found.find("Firebird ");
  if (at == std::string::npos) throw std::runtime_error("unexpected client version \"" + found + "\"");
  return std::stoi(found.substr(at + 9));
}

struct Reading {
  const char* expression;
  const char* text;  // Field::AsString
};

// What every client reads, whatever the binding: numbers and timestamps.
const Reading kReadings[] = {
    {"cast(77 as int128)", "77"},
    {"cast(-12345678901234 as numeric(20, 0))", "-12345678901234"},
    {"cast(12.34 as numeric(20, 2))", "12.34"},
    {"cast(-0.5 as numeric(38, 1))", "-0.5"},
    {"cast(1.5 as decfloat(16))", "1.5"},
    {"cast(-2.25 as decfloat(34))", "-2.25"},
    {"cast(null as int128)", ""},
    {"cast(null as decfloat(34))", ""},
    // Timestamps in the session's time zone, set to +03:00 by the test.
    {"cast('2024-01-02 03:04:05 +03:00' as timestamp with time zone)", "02.01.2024 03:04:05"},
    {"cast('2024-07-01 23:30:00 +00:00' as timestamp with time zone)", "02.07.2024 02:30:00"},
    {"cast('2024-07-01 12:00:00 Europe/Moscow' as timestamp with time zone)", "01.07.2024 12:00:00"},
    {"cast(null as timestamp with time zone)", ""},
};

// A connection of the client layer to a fresh database, by the route of the
// test's parameter, with a transaction and a query on it.
class NewerTypesTest : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    engine_ = base_.EngineMajorVersion();
    if (GetParam() == Route::ThroughTheServer) {
      db_.SetDatabaseName(base_.ServerPath());
      db_.SetParam("password", SysdbaPassword());
    } else {
      db_.SetDatabaseName(base_.path());
    }
    db_.SetParam("user_name", "SYSDBA");
    db_.SetParam("lc_ctype", "WIN1251");
    db_.Open();
    tr_ = std::make_unique<Transaction>(db_, std::vector<std::string>{"read_committed", "rec_version", "nowait"});
    q_ = std::make_unique<Query>(*tr_);
  }

  void TearDown() override {
    q_.reset();
    if (tr_ && tr_->Active()) tr_->Rollback();
    tr_.reset();
  }

  void Exec(const std::string& sql) {
    q_->SetSQL(sql);
    q_->ExecSQL();
  }

  // The first column of `select <expression> from rdb$database`, as text.
  std::string Read(const std::string& expression) {
    q_->SetSQL("select " + expression + " from rdb$database");
    q_->Open();
    std::string text = q_->Fields(0).AsString();
    q_->Close();
    return text;
  }

  double ReadFloat(const std::string& expression) {
    q_->SetSQL("select " + expression + " from rdb$database");
    q_->Open();
    double value = q_->Fields(0).AsFloat();
    q_->Close();
    return value;
  }

  void ExpectReadings(const std::string& binding) {
    for (const Reading& r : kReadings) {
      SCOPED_TRACE(binding + ": " + r.expression);
      EXPECT_EQ(Read(r.expression), r.text);
    }
  }

  TestDatabase base_;
  int engine_ = 0;
  Database db_;
  std::unique_ptr<Transaction> tr_;
  std::unique_ptr<Query> q_;
};

TEST_P(NewerTypesTest, TheConnectionReadsTheDialect1TypesAsBefore) {
  // On Firebird 3 this shows that the binding request is skipped there: the
  // connection is made and reads as it always did.
  EXPECT_EQ(Read("cast(42 as integer)"), "42");
  EXPECT_EQ(Read("cast(12.5 as numeric(15, 2))"), "12.5");
  EXPECT_EQ(Read("cast('2024-01-02 03:04:05' as date)"), "02.01.2024 03:04:05");
  EXPECT_EQ(Read("rdb$get_context('SYSTEM', 'ENGINE_VERSION')").substr(0, 2), std::to_string(engine_) + ".");
}

// The same on Firebird 4 only, where the newer types exist.
class NewerTypesOnFirebird4Test : public NewerTypesTest {
 protected:
  void SetUp() override {
    NewerTypesTest::SetUp();
    if (engine_ < 4) GTEST_SKIP() << "Firebird " << engine_ << " has no INT128, DECFLOAT or time zones";
  }
};

TEST_P(NewerTypesOnFirebird4Test, LegacyBindingGivesNumbersAndTimestamps) {
  Exec("set time zone '+03:00'");
  ExpectReadings("legacy");
}

// A session that asks for the newer types themselves (here by SET BIND; it
// could be a trigger on connect) meets them with a Firebird 4 client, which
// can describe them; the Firebird 3 client cannot.
TEST_P(NewerTypesOnFirebird4Test, NativeBindingGivesTheSameNumbersAndTimestamps) {
  if (ClientMajorVersion() < 4) GTEST_SKIP() << "the Firebird 3 client cannot describe the newer types";
  Exec("set time zone '+03:00'");
  Exec("set bind of int128 to native");
  Exec("set bind of decfloat to native");
  for (const char* zones : {"native", "extended"}) {
    Exec(std::string("set bind of time zone to ") + zones);
    ExpectReadings(zones);
  }
}

// Values beyond 64 bits, and the whole range of digits and exponents of
// DECFLOAT, against the server's own text of the same value.
TEST_P(NewerTypesOnFirebird4Test, NativeValuesMatchTheServersText) {
  if (ClientMajorVersion() < 4) GTEST_SKIP() << "the Firebird 3 client cannot describe the newer types";
  Exec("set bind of int128 to native");
  Exec("set bind of decfloat to native");
  struct Value {
    const char* type;
    const char* literal;
  };
  const Value values[] = {
      {"int128", "170141183460469231731687303715884105727"},   // 2^127 - 1
      {"int128", "-170141183460469231731687303715884105728"},  // -2^127
      {"int128", "18446744073709551621"},                      // 2^64 + 5
      {"int128", "-9223372036854775809"},                      // just below 64 bits
      {"int128", "9223372036854775807"},
      {"numeric(38, 10)", "1234567890123456789012.3456789012"},
      {"decfloat(16)", "0"},
      {"decfloat(16)", "-1"},
      {"decfloat(16)", "1234567890123456"},
      {"decfloat(16)", "9999999999999999"},
      {"decfloat(16)", "8888888888888888"},
      {"decfloat(16)", "8989898989898989"},
      {"decfloat(16)", "9.898898988999989E-200"},
      {"decfloat(16)", "-3.141592653589793E+300"},
      {"decfloat(16)", "0.000001"},
      {"decfloat(34)", "1234567890123456789012345678901234"},
      {"decfloat(34)", "9999999999999999999999999999999999"},
      {"decfloat(34)", "8898988899989999888889898989899898"},
      {"decfloat(34)", "-9.090909090909090909090909090909098E-250"},
      {"decfloat(34)", "2.718281828459045235360287471352662E+280"},
      {"decfloat(34)", "0.1"},
  };
  for (const Value& v : values) {
    const std::string cast = std::string("cast('") + v.literal + "' as " + v.type + ")";
    SCOPED_TRACE(cast);
    const std::string text = Read("cast(" + cast + " as varchar(60))");
    double expected = 0;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), expected).ec, std::errc()) << text;
    EXPECT_EQ(ReadFloat(cast), expected) << text;  // both rounded once, to the nearest
  }
  EXPECT_EQ(ReadFloat("cast('Infinity' as decfloat(16))"), HUGE_VAL);
  EXPECT_EQ(ReadFloat("cast('-Infinity' as decfloat(34))"), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(ReadFloat("cast('NaN' as decfloat(34))")));
  // An integer column within 32 bits reads as an integer, whatever its type.
  q_->SetSQL("select cast(-2147483648 as int128) from rdb$database");
  q_->Open();
  EXPECT_EQ(q_->Fields(0).AsInteger(), -2147483647 - 1);
  q_->Close();
}

std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
  return info.param == Route::Embedded ? "Embedded" : "ThroughTheServer";
}

INSTANTIATE_TEST_SUITE_P(Route, NewerTypesTest, ::testing::Values(Route::Embedded, Route::ThroughTheServer), RouteName);
INSTANTIATE_TEST_SUITE_P(Route, NewerTypesOnFirebird4Test, ::testing::Values(Route::Embedded, Route::ThroughTheServer),
                         RouteName);

}  // namespace

}  // namespace utimport
