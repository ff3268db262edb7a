#include "db/NamedParams.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(p.params, c.params) << c.sql;
  }
}

}  // namespace
