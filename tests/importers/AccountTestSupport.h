// Helpers for the tests of imports 1 and 2: a picture of every table the
// two imports write, to show that a line changed nothing, and a stand-in
// for the repeated-record question that gives a chosen answer while the
// fields still come from the real field mapping.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importers/RecordContext.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineHarness.h"

namespace utimport {

// Every row of the tables imports 1 and 2 write, one text per row, NULL
// shown as '~', sorted. Generators are not included: they are outside any
// transaction.
inline std::vector<std::string> Snapshot(LineHarness& h) {
  return h.Rows({
      {"tbAccountGroups", {"AccountGroupID", "AccountGroupName", "AuthorizationTypeID", "TarifPoliticID"}},
      {"tbAccountValues", {"AccountValueID", "AccountValueName", "AccountTypeID", "StartAvans"}},
      {"tbAccounts",
       {"EmitterKCID", "AccountID", "ACCOUNTVALUEID", "ACCOUNTGROUPID", "ROUMINGMODE", "FIO", "MAXCONNECTIONS"}},
      {"tbAccountsUpdate", {"EmitterKCID", "AccountID", "Status", "Summ"}},
      {"tbGts", {"EmitterKCID", "AccountID", "AccountGts", "FIO", "ADDRESS", "ADDITIONALINFO"}},
      {"tbPhones",
       {"EmitterKCID", "AccountID", "NumberA", "GName", "Street", "House", "Appartment", "AdditionalInfo",
        "AuthorizationTypeID"}},
      {"tbPersonalAccounts",
       {"EmitterKCID", "AccountID", "PersonalAccount", "ORGFIO", "ORGADDRESS", "PWD", "ADDITIONALINFO"}},
  });
}

// The real field mapping, with the repeated-record question answered by
// `answer`; remembers what it was asked.
class FixedAnswer : public LineFields {
 public:
  FixedAnswer(LineFields& real, int answer) : real_(real), answer_(answer) {}

  std::string GetFieldValue(const std::string& name, int reserve) override {
    return real_.GetFieldValue(name, reserve);
  }
  BaseTableLists BuildBaseTableLists() override { return real_.BuildBaseTableLists(); }
  int LengthLimit(const std::string& key) override { return real_.LengthLimit(key); }
  int AskDuplicateAction(const std::string& caption, const std::string& question, int answers) override {
    ++asked;
    this->caption = caption;
    this->question = question;
    this->answers = answers;
    return answer_;
  }

  int asked = 0;
  std::string caption, question;
  int answers = 0;

 private:
  LineFields& real_;
  int answer_;
};

// An answer to the repeated-record question, whether the stored record is
// then replaced, and the run-state flags it leaves set.
struct Answer {
  const char* name;
  int answer;
  bool replaced;
  bool replace_all, skip_all, stopped;
};

// Every answer the question offers; imports 1 and 2 act on them alike.
inline const Answer kAnswers[] = {
    {"Replace", 1, true, false, false, false}, {"ReplaceAll", 2, true, true, false, false},
    {"Skip", 4, false, false, false, false},   {"SkipAll", 8, false, false, true, false},
    {"Stop", 16, false, false, false, true},
};

inline void ExpectFlags(const RunAnswers& answers, const Answer& a) {
  EXPECT_EQ(answers.replace_all, a.replace_all);
  EXPECT_EQ(answers.skip_all, a.skip_all);
  EXPECT_EQ(answers.stopped, a.stopped);
}

}  // namespace utimport
