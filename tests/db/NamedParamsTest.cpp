#include "db/NamedParams.h"

#include <gtest/gtest.h>

namespace utimport {

namespace {

struct Case {
  const char* sql;
  const char* text;
  std::vector<std::string> params;
};

TEST(NamedParams, ReplacesNamesOutsideLiteralsAndComments) {
  const Case cases[] = {
      {"insert into t(a,d) values('x',:dt)", "insert into t(a,d) values('x',?)", {"dt"}},
      {"update t set a=:A, b=:b where c=:a", "update t set a=?, b=? where c=?", {"A", "b", "a"}},
      // Dialect 1: double quotes hold a string literal, not an identifier.
      {"select * from t where (\"note:abc\" LIKE x)", "select * from t where (\"note:abc\" LIKE x)", {}},
      {"select 'note:abc' from t", "select 'note:abc' from t", {}},
      {"select 'it''s :x' from t where a=:y", "select 'it''s :x' from t where a=?", {"y"}},
      {"select 1 -- :gone\nfrom t where a=:kept", "select 1 -- :gone\nfrom t where a=?", {"kept"}},
      {"select /* :gone */ 1 from t", "select /* :gone */ 1 from t", {}},
      {"select a from t where b = 'unclosed :x", "select a from t where b = 'unclosed :x", {}},
      {"update x set y=1", "update x set y=1", {}},
  };
  for (const Case& c : cases) {
    ParsedStatement p = ParseNamedParams(c.sql);
    EXPECT_EQ(p.text, c.text) << c.sql;
    std::vector<std::string> names;
    for (const StatementSlot& s : p.slots) names.push_back(s.value);
    EXPECT_EQ(names, c.params) << c.sql;
  }
}

struct TemplateCase {
  const char* sql;
  const char* text;
  std::vector<std::string> values;  // slot values in order, named ones as ":name"
};

TEST(NamedParams, TemplateTakesOutQuotedTextsAndStandaloneNumbers) {
  const TemplateCase cases[] = {
      {"insert into t(a,b,c) values('x',:dt,12)", "insert into t(a,b,c) values(?,?,?)", {"x", ":dt", "12"}},
      {"select a from t where (b='it''s') and (c=\"say \"\"hi\"\"\")", "select a from t where (b=?) and (c=?)",
       {"it's", "say \"hi\""}},
      {"update t set a='' where (b=-1) and (c= -2)", "update t set a=? where (b=?) and (c= ?)", {"", "-1", "-2"}},
      // A minus after a value subtracts; digits in names and numbers glued
      // to a word stay in the text.
      {"select a-1, Tarif1 from t where b=1where", "select a-?, Tarif1 from t where b=1where", {"1"}},
      {"select GEN_ID(g,-1) from RDB$DATABASE", "select GEN_ID(g,?) from RDB$DATABASE", {"-1"}},
      {"select 1.5, a from t", "select 1.5, a from t", {}},
      {"select 'x' -- 'y' 3\nfrom t", "select ? -- 'y' 3\nfrom t", {"x"}},
      {"select 'unclosed", "select 'unclosed", {}},
  };
  for (const TemplateCase& c : cases) {
    ParsedStatement p = ParseStatementTemplate(c.sql);
    EXPECT_EQ(p.text, c.text) << c.sql;
    std::vector<std::string> values;
    for (const StatementSlot& s : p.slots)
      values.push_back(s.kind == StatementSlot::Kind::kNamed ? ":" + s.value : s.value);
    EXPECT_EQ(values, c.values) << c.sql;
  }
}

}  // namespace

}  // namespace utimport
