#include "db/NamedParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/LiteralParams.h"
#include "db/SqlStatement.h"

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
      // Where a literal ends: a doubled quote is inside it, the other quote
      // is a plain character there.
      {"select 'it''s' from t where a=:p", "select 'it''s' from t where a=?", {"p"}},
      {"select '''' from t where a=:p", "select '''' from t where a=?", {"p"}},
      {"select '', :p from t", "select '', ? from t", {"p"}},
      {"select 'a\":b' from t where a=:p", "select 'a\":b' from t where a=?", {"p"}},
      {"select \"a':b\" from t where a=:p", "select \"a':b\" from t where a=?", {"p"}},
      {"select 'open'' :x", "select 'open'' :x", {}},
      // A "?" of the text is nobody's value.
      {"select ? from t where a=:p", "select ? from t where a=?", {"p"}},
  };
  for (const Case& c : cases) {
    ParsedStatement p = ParseNamedParams(c.sql);
    EXPECT_EQ(p.text, c.text) << c.sql;
    std::vector<std::string> names;
    for (const StatementSlot& s : p.slots) names.push_back(s.name);
    EXPECT_EQ(names, c.params) << c.sql;
  }
}

struct TemplateCase {
  const char* name;
  SqlStatement statement;
  const char* text;                // nullptr: the template does not read as the text
  std::vector<std::string> slots;  // in order, named ones as ":name", values by index
};

TEST(NamedParams, TemplateTakesTheValuesPlacesAndTheNamedParameters) {
  const SqlStatement quote_in_name("insert into t(A'B,C) values(");
  SqlStatement after_quote = quote_in_name;
  after_quote.AppendValue(SqlText("x"));
  after_quote.AppendText(")");
  SqlStatement in_comment("select a from t -- note\nwhere b=");
  in_comment.AppendValue(SqlWholeNumber(1));
  SqlStatement commented_out("select a from t -- where b=");
  commented_out.AppendValue(SqlWholeNumber(1));
  SqlStatement side_by_side("values(");
  side_by_side.AppendValue(SqlText("a"));
  side_by_side.AppendValue(SqlText("b"));
  side_by_side.AppendText(")");
  const TemplateCase cases[] = {
      {"values and a named parameter",
       SqlStatement::Bind("insert into t(a,b,c) values('%s',:dt,%d)", "x", 12),
       "insert into t(a,b,c) values(?,?,?)",
       {"0", ":dt", "1"}},
      {"a value that looks like a parameter",
       SqlStatement::Bind("select a from t where (b='%s') and c=:c", ":b"),
       "select a from t where (b=?) and c=?",
       {"0", ":c"}},
      {"constant literals and comments stay",
       SqlStatement::Bind("select 'x:y' /* :z */ from t where b=%d -- :w", -1),
       "select 'x:y' /* :z */ from t where b=? -- :w",
       {"0"}},
      {"a number run into a keyword",
       SqlStatement::Bind("update t set c=%dwhere b=%d", 5, 6),
       "update t set c=?where b=?",
       {"0", "1"}},
      {"a comment that ends before the value", in_comment, "select a from t -- note\nwhere b=?", {"0"}},
      {"a value inside a quote of the template's own", after_quote, nullptr, {}},
      {"a value inside a comment", commented_out, nullptr, {}},
      {"a ? of the template's own", SqlStatement::Bind("select ? from t where b=%d", 1), nullptr, {}},
      {"a negative number after a minus", SqlStatement::Bind("select a-%d from t", -1), nullptr, {}},
      {"a number after a name", SqlStatement::Bind("select a from t%d", 1), nullptr, {}},
      {"a number before an exponent", SqlStatement::Bind("select %de3 from t", 1), nullptr, {}},
      {"a number before a decimal point", SqlStatement::Bind("select %d.5 from t", 1), nullptr, {}},
      {"a text after a name", SqlStatement::Bind("select _win1251'%s' from t", "x"), nullptr, {}},
      {"two values side by side", side_by_side, nullptr, {}},
  };
  for (const TemplateCase& c : cases) {
    ParsedStatement p;
    const bool read = ValuesStandAlone(c.statement) && ParseTemplate(c.statement, p);
    EXPECT_EQ(read, c.text != nullptr) << c.name;
    if (!read || !c.text) continue;
    EXPECT_EQ(p.text, c.text) << c.name;
    std::vector<std::string> slots;
    for (const StatementSlot& s : p.slots)
      slots.push_back(s.kind == StatementSlot::Kind::kNamed ? ":" + s.name : std::to_string(s.value));
    EXPECT_EQ(slots, c.slots) << c.name;
  }
}

}  // namespace

}  // namespace utimport
