// What the client library is given for a text of the settings, written in
// Windows-1251 or, by an editor, in UTF-8: on Linux UTF-8 (the way the file
// system names files), on Windows Windows-1251 (the ANSI code page that the
// library reads there). Both encodings are built on both systems, so both
// tables run here.
#include "db/ClientText.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Error.h"
#include "tests/support/CaseName.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct ClientTextCase {
  const char* name;
  std::string settings;  // as import.ini holds it
  ClientEncoding encoding;
  std::string expected;  // as the library is given it
};

// 'И' is D0 98 in UTF-8: its second byte is the one that Windows-1251
// leaves unused.
const std::string kPath = "D:\\Архив И\\биллинг №2.fdb";
const std::string kServerPath = "db1/3051:/srv/база/биллинг.fdb";

const ClientTextCase kCases[] = {
    {"ASCII to UTF-8 as it is", "127.0.0.1:/srv/billing.fdb", ClientEncoding::kUtf8, "127.0.0.1:/srv/billing.fdb"},
    {"ASCII to 1251 as it is", "C:\\Billing\\billing.fdb", ClientEncoding::kWindows1251, "C:\\Billing\\billing.fdb"},
    {"1251 to UTF-8 converted", Win1251(kServerPath), ClientEncoding::kUtf8, kServerPath},
    {"UTF-8 to UTF-8 as it is", kServerPath, ClientEncoding::kUtf8, kServerPath},
    {"1251 to 1251 as it is", Win1251(kPath), ClientEncoding::kWindows1251, Win1251(kPath)},
    {"UTF-8 to 1251 converted", kPath, ClientEncoding::kWindows1251, Win1251(kPath)},
    {"UTF-8 server path to 1251 converted", kServerPath, ClientEncoding::kWindows1251, Win1251(kServerPath)},
    // A Linux file system names a file with any character.
    {"UTF-8 without a 1251 form to UTF-8 as it is", "/srv/☃/billing.fdb", ClientEncoding::kUtf8, "/srv/☃/billing.fdb"},
};

class ClientTextTest : public ::testing::TestWithParam<ClientTextCase> {};

TEST_P(ClientTextTest, GivesTheLibraryItsEncoding) {
  const ClientTextCase& c = GetParam();
  EXPECT_EQ(ClientText(c.settings, c.encoding, "The database name"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ClientTextTest, ::testing::ValuesIn(kCases), CaseName());

// A text that the ANSI code page cannot hold is refused before the library
// is asked: nothing it could read would be what was written. The error
// names the character, but never one of a password.
TEST(ClientText, RefusesForWindows1251ACharacterItLacks) {
  const struct {
    const char* what;
    bool secret;
    std::string message;
  } cases[] = {
      {"The database name", false,
       "The database name in UTF-8 holds U+2603 that Windows-1251 lacks; the Firebird client library reads it "
       "in the ANSI code page"},
      {"Connection parameter \"password\"", true,
       "Connection parameter \"password\" in UTF-8 holds a character that Windows-1251 lacks; the Firebird "
       "client library reads it in the ANSI code page"},
  };
  for (const auto& c : cases) {
    try {
      ClientText("D:\\Базы\\☃.fdb", ClientEncoding::kWindows1251, c.what, c.secret);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace

}  // namespace utimport
