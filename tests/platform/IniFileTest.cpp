#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/ProfileRules.h"
#include "tests/support/TempDir.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& content) {
    std::string path = dir_ / "import.ini";
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  TempDir dir_{"ut-ini"};
};

const std::string kLong(3000, 'v');

// Windows-1251 bytes, as the file is written on its system.
const std::string kIni =
    "; settings of the importer\r\n"
    "[Other]\r\n"
    "DBFile=wrong section\r\n"
    "[db]\r\n"
    "  dbfile  =  host:/data/base.fdb  \r\n"
    "DBFile=second line of the key\r\n"
    "DBUser=\"SYSDBA\"\r\n"
    "DBPass=' se cret '\r\n"
    "Mixed=\"a'\r\n"
    "Inner=say \"hi\"\r\n"
    "Twice=\"\"x\"\"\r\n"
    ";DBLang=WIN1251\r\n"
    "Semicolon=a;b\r\n"
    "Empty=\r\n"
    "Long=" +
    kLong +
    "\r\n"
    "QuotedLong=\"" +
    kLong +
    "\"\r\n"
    "Exact=" +
    std::string(2047, 'e') +
    "\r\n"
    "Protocol=0x1\r\n"
    "Yes=yes\r\n"
    "Partly=12abc\r\n"
    "Padded=  -42  \r\n"
    "Quoted='7'\r\n"
    "TooBig=2147483648\r\n" +
    Win1251("[Раздел]\r\nКлюч=значение\r\n") +
    "[DB]\r\n"
    "Late=only in the second DB section\r\n";

struct StringCase {
  std::string section;
  std::string key;
  std::string expected;
};

TEST_F(IniFileTest, ReadsStringsByTheProfileRules) {
  const std::string path = Write(kIni);
  const StringCase cases[] = {
      {"DB", "DBFile", "host:/data/base.fdb"},  // case, blanks, first key wins
      {"Db", "DBUSER", "SYSDBA"},               // one pair of quotes removed
      {"DB", "DBPass", " se cret "},            // blanks inside quotes stay
      {"DB", "Mixed", "\"a'"},                  // quotes of two kinds stay
      {"DB", "Inner", "say \"hi\""},            // quotes not enclosing stay
      {"DB", "Twice", "\"x\""},                 // only one pair goes
      {"DB", "DBLang", "dflt"},                 // commented out
      {"DB", "Semicolon", "a;b"},               // no comments after a value
      {"DB", "Empty", ""},                      // present but empty: not the default
      {"DB", "Long", std::string(2047, 'v')},
      {"DB", "QuotedLong", std::string(2047, 'v')},
      {"DB", "Exact", std::string(2047, 'e')},
      {"DB", "Late", "dflt"},  // only the first section of a name
      {"DB", "Missing", "dflt"},
      {"Nowhere", "DBFile", "dflt"},
      {"Other", "DBFile", "wrong section"},
      {Win1251("РАЗДЕЛ"), Win1251("кЛЮЧ"), Win1251("значение")},
  };
  for (const StringCase& c : cases) {
    EXPECT_EQ(ReadProfileString(path, c.section, c.key, "dflt"), c.expected) << c.key;
  }
}

TEST_F(IniFileTest, ReadsLfOnlyFilesAndTheFileAnewAtEachCall) {
  const std::string path = Write("[DB]\nDBFile=first\n");
  EXPECT_EQ(ReadProfileString(path, "DB", "DBFile"), "first");
  Write("[DB]\nDBFile=changed\n");
  EXPECT_EQ(ReadProfileString(path, "DB", "DBFile"), "changed");
}

// Editors on both systems may open the file with a UTF-8 byte-order mark;
// the section on its first line is found all the same.
TEST_F(IniFileTest, ByteOrderMarkBeforeTheFirstSectionIsSkipped) {
  const std::string path = Write("\xEF\xBB\xBF[DB]\r\nDBFile=base.fdb\r\n");
  EXPECT_EQ(ReadProfileString(path, "DB", "DBFile"), "base.fdb");
  EXPECT_TRUE(ProfileHasSection(path, "db"));
  // Only at the very start: elsewhere the bytes are part of the text.
  const std::string inside = Write(
      "[DB]\r\nDBFile=\xEF\xBB\xBF"
      "base.fdb\r\n");
  EXPECT_EQ(ReadProfileString(inside, "DB", "DBFile"),
            "\xEF\xBB\xBF"
            "base.fdb");
}

// On Windows a file that opens with the mark is read by our own reader,
// since the system's does not skip it.
TEST_F(IniFileTest, TellsWhetherTheFileOpensWithAByteOrderMark) {
  const struct {
    const char* name;
    std::string content;
    bool expected;
  } cases[] = {
      {"the mark, then the section", "\xEF\xBB\xBF[DB]\r\n", true},
      {"nothing but the mark", "\xEF\xBB\xBF", true},
      {"no mark", "[DB]\r\nDBFile=\xEF\xBB\xBF\r\n", false},
      {"two bytes of it", "\xEF\xBB", false},
      {"a UTF-16 mark", std::string("\xFF\xFE[\0D\0B\0]\0", 10), false},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OpensWithUtf8ByteOrderMark(Write(c.content)), c.expected) << c.name;
  EXPECT_FALSE(OpensWithUtf8ByteOrderMark(dir_ / "absent.ini"));
}

TEST_F(IniFileTest, TellsWhetherASectionIsThere) {
  const std::string path = Write(kIni);
  EXPECT_TRUE(ProfileHasSection(path, "DB"));
  EXPECT_TRUE(ProfileHasSection(path, "other"));
  EXPECT_TRUE(ProfileHasSection(path, Win1251("раздел")));
  EXPECT_FALSE(ProfileHasSection(path, "Nowhere"));
  EXPECT_FALSE(ProfileHasSection(Write("; [DB] only in a comment\r\nDBFile=x\r\n"), "DB"));
  EXPECT_FALSE(ProfileHasSection(dir_ / "absent.ini", "DB"));
}

TEST_F(IniFileTest, MissingFileGivesTheDefaults) {
  const std::string path = dir_ / "absent.ini";
  EXPECT_EQ(ReadProfileString(path, "DB", "DBFile"), "");
  EXPECT_EQ(ReadProfileString(path, "DB", "DBFile", "x"), "x");
  EXPECT_EQ(ReadProfileInteger(path, "DB", "Protocol"), 0);
  EXPECT_EQ(ReadProfileInteger(path, "DB", "Protocol", 5), 5);
}

struct IntegerCase {
  std::string key;
  std::int32_t expected;
};

TEST_F(IniFileTest, ReadsIntegersOrGivesTheDefault) {
  const std::string path = Write(kIni);
  const IntegerCase cases[] = {
      {"Protocol", 1}, {"Yes", -1},   {"Partly", -1}, {"Empty", -1},
      {"Padded", -42}, {"Quoted", 7}, {"TooBig", -1}, {"Missing", -1},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(ReadProfileInteger(path, "DB", c.key, -1), c.expected) << c.key;
  }
  EXPECT_EQ(ReadProfileInteger(path, "DB", "Missing"), 0);
}

struct ParseCase {
  std::string text;
  std::optional<std::int32_t> expected;
};

TEST(ParseProfileInteger, DecimalOrHexadecimalWithin32Bits) {
  const ParseCase cases[] = {
      {"0", 0},
      {"1", 1},
      {"+7", 7},
      {"-42", -42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"0x1", 1},
      {"0XfF", 255},
      {"0x7FFFFFFF", 2147483647},
      {"0xFFFFFFFF", -1},
      {"0x100000000", std::nullopt},
      {"0x", std::nullopt},
      {"0x-1", std::nullopt},
      {"0x1G", std::nullopt},
      {"-0x1", std::nullopt},
      {"$10", std::nullopt},
      {"+-1", std::nullopt},
      {"++1", std::nullopt},
      {"", std::nullopt},
      {"yes", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseProfileInteger(c.text), c.expected) << "\"" << c.text << "\"";
  }
}

}  // namespace

}  // namespace utimport
