// The floor of the benchmark: what the engine allows for imports 4 and 1.
//   floor IMPORT DATABASE FILE [GROUP]
// Leaves the rows that utimport leaves on the same file and the definitions
// of schema/demo.sql, the plainest way the Firebird C API allows: every
// statement prepared once, its values sent as parameters, the definition
// read once, one transaction and one commit per line; with GROUP above 1,
// one transaction and one commit per GROUP lines, each line under a
// savepoint of its own (set again under one name, rolled back to when the
// line fails), as utimport --commit-every GROUP does. It writes no log and
// no import.log; it prints "lines N errors M". The login comes from
// ISC_USER and ISC_PASSWORD (SYSDBA without a password when they are unset).
// Part of the benchmark, not of the product: it handles the paths that the
// benchmark's files take and stops at anything else.
#include <ibase.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/FieldLengths.h"
#include "input/FieldMapping.h"
#include "input/LineReader.h"
#include "input/LineSplitter.h"
#include "text/Cp1251.h"
#include "text/Trim.h"

namespace {

using utimport::CutToLength;
using utimport::FieldLengthLimit;
using utimport::LowerCase;
using utimport::Trim;

[[noreturn]] void Fail(const ISC_STATUS* status) {
  char text[1024];
  std::string message;
  const ISC_STATUS* p = status;
  while (fb_interpret(text, sizeof text, &p)) message += std::string(text) + "; ";
  throw std::runtime_error(message);
}

void Check(const ISC_STATUS* status) {
  if (status[0] == 1 && status[1]) Fail(status);
}

struct Connection {
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;

  explicit Connection(const std::string& name) {
    std::string dpb(1, isc_dpb_version1);
    const auto add = [&](char tag, const char* value) {
      if (!value) return;
      dpb += tag;
      dpb += static_cast<char>(std::strlen(value));
      dpb += value;
    };
    const char* user = std::getenv("ISC_USER");
    add(isc_dpb_user_name, user ? user : "SYSDBA");
    add(isc_dpb_password, std::getenv("ISC_PASSWORD"));
    add(isc_dpb_lc_ctype, "WIN1251");
    ISC_STATUS_ARRAY status{};
    isc_attach_database(status, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    Check(status);
  }
  ~Connection() {
    ISC_STATUS_ARRAY status{};
    if (tr) isc_rollback_transaction(status, &tr);
    isc_detach_database(status, &db);
  }
  void Start() {
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb);
    Check(status);
  }
  void Commit() {
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &tr);
    Check(status);
  }
  void Rollback() {
    ISC_STATUS_ARRAY status{};
    if (tr) isc_rollback_transaction(status, &tr);
    tr = 0;
  }
};

// A prepared statement with its parameters and, for a lookup, its first
// column read as an integer.
class Statement {
 public:
  Statement(Connection& c, const std::string& sql) : c_(c) {
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, &c_.db, &stmt_);
    Check(status);
    out_ = Sqlda(1);
    c_.Start();
    isc_dsql_prepare(status, &c_.tr, &stmt_, 0, sql.c_str(), 1, out_.get());
    c_.Commit();
    Check(status);
    if (out_->sqld > out_->sqln) {
      const int n = out_->sqld;
      out_ = Sqlda(n);
      isc_dsql_describe(status, &stmt_, 1, out_.get());
      Check(status);
    }
    out_data_.resize(out_->sqld);
    out_null_.resize(out_->sqld);
    for (int i = 0; i < out_->sqld; ++i) {
      XSQLVAR& v = out_->sqlvar[i];
      out_data_[i].resize(v.sqllen + 2);
      v.sqldata = out_data_[i].data();
      v.sqlind = &out_null_[i];
    }
    in_ = Sqlda(1);
    isc_dsql_describe_bind(status, &stmt_, 1, in_.get());
    Check(status);
    if (in_->sqld > in_->sqln) {
      const int n = in_->sqld;
      in_ = Sqlda(n);
      isc_dsql_describe_bind(status, &stmt_, 1, in_.get());
      Check(status);
    }
    in_->sqln = in_->sqld;
    for (int i = 0; i < in_->sqld; ++i) {
      const XSQLVAR& v = in_->sqlvar[i];
      const short type = v.sqltype & ~1;
      // A text parameter keeps the character set that the server gave it.
      text_subtype_.push_back(type == SQL_TEXT || type == SQL_VARYING ? v.sqlsubtype : 0);
    }
    text_.resize(in_->sqld);
    ints_.resize(in_->sqld);
    stamps_.resize(in_->sqld);
    in_null_.resize(in_->sqld);
    for (int i = 0; i < in_->sqld; ++i) in_->sqlvar[i].sqlind = &in_null_[i];
  }
  ~Statement() {
    ISC_STATUS_ARRAY status{};
    isc_dsql_free_statement(status, &stmt_, DSQL_drop);
  }

  Statement& Text(int i, const std::string& value) {
    text_[i] = value;
    XSQLVAR& v = in_->sqlvar[i];
    v.sqltype = SQL_TEXT + 1;
    v.sqlsubtype = text_subtype_[i];
    v.sqlscale = 0;
    v.sqllen = static_cast<short>(text_[i].size());
    v.sqldata = text_[i].data();
    in_null_[i] = 0;
    return *this;
  }
  // An empty value goes as NULL, as the value list of the base table has it.
  Statement& TextOrNull(int i, const std::string& value) {
    Text(i, value);
    if (value.empty()) in_null_[i] = -1;
    return *this;
  }
  Statement& Int(int i, std::int32_t value) {
    ints_[i] = value;
    XSQLVAR& v = in_->sqlvar[i];
    v.sqltype = SQL_LONG + 1;
    v.sqlscale = 0;
    v.sqllen = sizeof(ISC_LONG);
    v.sqldata = reinterpret_cast<char*>(&ints_[i]);
    in_null_[i] = 0;
    return *this;
  }
  Statement& Now(int i) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    isc_encode_timestamp(&local, &stamps_[i]);
    XSQLVAR& v = in_->sqlvar[i];
    v.sqltype = SQL_TIMESTAMP + 1;
    v.sqllen = sizeof(ISC_TIMESTAMP);
    v.sqldata = reinterpret_cast<char*>(&stamps_[i]);
    in_null_[i] = 0;
    return *this;
  }

  void Execute() {
    ISC_STATUS_ARRAY status{};
    isc_dsql_execute(status, &c_.tr, &stmt_, 1, in_->sqld ? in_.get() : nullptr);
    Check(status);
  }
  // Runs the lookup and reads its first row: whether there is one, and
  // column `column` as an integer (NULL as 0).
  bool First(std::int32_t* value = nullptr, int column = 0) {
    Execute();
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt_, 1, out_.get());
    if (fetched != 0 && fetched != 100) Fail(status);
    const bool found = fetched == 0;
    if (value) *value = found ? ColumnInt(column) : 0;
    isc_dsql_free_statement(status, &stmt_, DSQL_close);
    return found;
  }
  bool ColumnNull(int column) const { return out_null_[column] != 0; }

 private:
  struct FreeSqlda {
    void operator()(XSQLDA* p) const { std::free(p); }
  };
  using SqldaPtr = std::unique_ptr<XSQLDA, FreeSqlda>;
  static SqldaPtr Sqlda(int n) {
    auto* p = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    p->version = SQLDA_VERSION1;
    p->sqln = static_cast<short>(n);
    return SqldaPtr(p);
  }
  std::int32_t ColumnInt(int column) const {
    if (out_null_[column]) return 0;
    const XSQLVAR& v = out_->sqlvar[column];
    switch (v.sqltype & ~1) {
      case SQL_SHORT:
        return *reinterpret_cast<const short*>(v.sqldata);
      case SQL_LONG:
        return *reinterpret_cast<const ISC_LONG*>(v.sqldata);
      case SQL_INT64:
        return static_cast<std::int32_t>(*reinterpret_cast<const ISC_INT64*>(v.sqldata));
      case SQL_DOUBLE:
        return static_cast<std::int32_t>(*reinterpret_cast<const double*>(v.sqldata));
      case SQL_VARYING:  // the options of DBOptions are texts
        return std::atoi(std::string(v.sqldata + 2, *reinterpret_cast<const short*>(v.sqldata)).c_str());
      case SQL_TEXT:
        return std::atoi(std::string(v.sqldata, v.sqllen).c_str());
      default:
        throw std::runtime_error("a lookup column that is no integer");
    }
  }

  Connection& c_;
  isc_stmt_handle stmt_ = 0;
  SqldaPtr in_, out_;
  std::vector<std::string> text_;
  std::vector<short> text_subtype_;
  std::vector<ISC_LONG> ints_;
  std::vector<ISC_TIMESTAMP> stamps_;
  std::vector<short> in_null_, out_null_;
  std::vector<std::vector<char>> out_data_;
};

// The definition of the import, read once: a field's position, whether it
// is required, and the base-table fields in the server's order.
struct Definition {
  struct Field {
    int position;
    bool required;
  };
  std::int32_t import_number;
  std::map<std::string, Field> fields;
  std::vector<std::string> base_table;

  Definition(Connection& c, std::int32_t number) : import_number(number) { Rows(c, number); }

 private:
  void Rows(Connection& c, std::int32_t number) {
    isc_stmt_handle stmt = 0;
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, &c.db, &stmt);
    Check(status);
    c.Start();
    const std::string sql =
        "Select FieldNameEng,coalesce(FieldIndex,0),coalesce(Required,0),coalesce(BaseTable,0) "
        "From tbExportFields where ExportID=" +
        std::to_string(number);
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(4)));
    out->version = SQLDA_VERSION1;
    out->sqln = 4;
    isc_dsql_prepare(status, &c.tr, &stmt, 0, sql.c_str(), 1, out);
    Check(status);
    char name[34];
    ISC_LONG values[3];
    short nulls[4];
    out->sqlvar[0].sqltype = SQL_VARYING + 1;
    out->sqlvar[0].sqllen = 32;
    out->sqlvar[0].sqldata = name;
    out->sqlvar[0].sqlind = &nulls[0];
    for (int i = 1; i < 4; ++i) {
      out->sqlvar[i].sqltype = SQL_LONG + 1;
      out->sqlvar[i].sqlscale = 0;
      out->sqlvar[i].sqldata = reinterpret_cast<char*>(&values[i - 1]);
      out->sqlvar[i].sqlind = &nulls[i];
    }
    isc_dsql_execute(status, &c.tr, &stmt, 1, nullptr);
    Check(status);
    while (isc_dsql_fetch(status, &stmt, 1, out) == 0) {
      const std::string field(name + 2, *reinterpret_cast<const short*>(name));
      if (!fields.count(field)) fields[field] = Field{static_cast<int>(values[0]) - 1, values[1] == 1};
      if (values[2] == 1) base_table.push_back(field);
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    std::free(out);
    c.Commit();
  }
};

// The fields of one line by name, as utimport reads them: required checks,
// the cut to the length limit less the reserve, trimmed.
class Line {
 public:
  Line(const Definition& d, const std::vector<std::string>& values) : d_(d), values_(values) {}

  std::string Field(const std::string& name, int reserve = 0) const {
    const auto it = d_.fields.find(name);
    if (it == d_.fields.end() || it->second.position < 0) throw std::runtime_error("no such field: " + name);
    const auto [position, required] = it->second;
    const int count = static_cast<int>(values_.size());
    if (required && position >= count) throw std::runtime_error("required field missing");
    const std::string value = position < count ? values_[position] : std::string();
    if (required && value.empty()) throw std::runtime_error("required field empty");
    return Trim(CutToLength(value, FieldLengthLimit(d_.import_number, name) - reserve));
  }

 private:
  const Definition& d_;
  const std::vector<std::string>& values_;
};

std::int32_t Option(Connection& c, const char* name) {
  Statement read(c, std::string("Select DefaultValue From DBOptions Where OptionName='") + name + "'");
  c.Start();
  std::int32_t value = 0;
  read.First(&value);
  c.Commit();
  return value;
}

// ------------------------------------------------------------- import 4

class BlockedNumbers {
 public:
  explicit BlockedNumbers(Connection& c)
      : find_(c, "Select NumberA,Status from tbBadPhones where NumberA=?"),
        delete_(c, "Delete from tbBadPhones where NumberA=?"),
        insert_(c, "Insert into tbBadPhones(NumberA,Status,AddDate) values(?,1,?)") {}

  void Apply(const Line& line) {
    const std::string number = line.Field("NUMBERA");
    std::int32_t stored_status = 0;
    const bool stored = find_.Text(0, number).First(&stored_status, 1) && !find_.ColumnNull(0);
    const std::string status = line.Field("STATUS");
    if (stored) {
      if (std::to_string(stored_status) == status) return;
      delete_.Text(0, number).Execute();
    }
    if (status == "1") insert_.Text(0, number).Now(1).Execute();
  }

 private:
  Statement find_, delete_, insert_;
};

// ------------------------------------------------------------- import 1

class Subscribers {
 public:
  Subscribers(Connection& c, const Definition& d)
      : emitter_(Option(c, "KCNAME")),
        tarif_politic_(Option(c, "TARIFPOLITIC")),
        find_number_(c, "Select NumberA from tbPhones where NumberA=? and AuthorizationTypeID=0"),
        find_number_account_(c, "Select AccountID from tbPhones where NumberA=? and AuthorizationTypeID=0"),
        find_account_(c, "Select AccountID from tbGts where AccountGts=?"),
        find_stored_number_(c, "Select AccountGts from tbGts where EmitterKCID=? and AccountID=?"),
        find_group_(c,
                    "Select AccountGroupID from tbAccountGroups where UFLOWERCASE(AccountGroupName)=? and "
                    "AuthorizationTypeID=0"),
        insert_group_(c,
                      "Insert into tbAccountGroups(AccountGroupName,AuthorizationTypeID,TarifPoliticID) "
                      "values(?,0,?)"),
        find_value_(c, "Select AccountValueID from tbAccountValues where AccountValueName=?"),
        insert_value_(c, "Insert into tbAccountValues(AccountValueName,AccountTypeID,StartAvans) values(?,2,100)"),
        next_account_(c, "Select gen_id(gnTmpAccountID,-1) from rdb$database"),
        insert_account_(c,
                        "Insert into tbAccounts(AccountID,ACCOUNTVALUEID,ACCOUNTGROUPID,ROUMINGMODE,FIO,"
                        "MAXCONNECTIONS) values(?,?,?,0,?,1)"),
        reset_update_(c, "Update tbAccountsUpdate set Status=0,Summ=0 where EmitterKCID=? and AccountID=?"),
        insert_gts_(c, InsertGts(d)),
        update_gts_(c, UpdateGts(d)),
        set_value_and_group_(c,
                             "Update tbAccounts set AccountValueID=?,AccountGroupID=? where EmitterKCID=? and "
                             "AccountID=?"),
        insert_phone_(c,
                      "Insert into tbPhones(EmitterKCID,AccountID,NumberA,GName,Street,House,Appartment,"
                      "AdditionalInfo) values(?,?,?,?,?,?,?,?)"),
        update_address_(c,
                        "Update tbPhones set GName=?,Street=?,House=?,Appartment=?,AdditionalInfo=? where "
                        "NumberA=?"),
        delete_number_(c, "Delete from tbPhones where NumberA=? and AuthorizationTypeID=0"),
        delete_account_phones_(c, "Delete from tbPhones where EmitterKCID=? and AccountID=?"),
        base_table_(d.base_table) {}

  void Apply(const Line& line) {
    const std::string number = line.Field("NUMBERA");
    if (number.empty()) return AccountOnly(line);
    if (!find_number_.Text(0, number).First()) return NewNumber(line, number);
    ReplaceNumber(line, number);  // every stored number is replaced: "replace all"
  }

 private:
  static std::string InsertGts(const Definition& d) {
    std::string columns, values;
    for (const std::string& c : d.base_table) {
      columns += "," + c;
      values += ",?";
    }
    return "Insert into tbGts(EmitterKCID,AccountID" + columns + ") values(?,?" + values + ")";
  }
  static std::string UpdateGts(const Definition& d) {
    std::string assignments;
    for (const std::string& c : d.base_table) assignments += (assignments.empty() ? "" : ",") + c + "=?";
    return "Update tbGts set " + assignments + " where EmitterKCID=? and AccountID=?";
  }

  static std::int32_t AccountNumber(const Line& line) {
    const std::string text = line.Field("ACCOUNTGTS");
    if (text.empty()) return 0;
    std::size_t end = 0;
    const long value = std::stol(text, &end);
    if (end != text.size()) throw std::runtime_error("account number is not whole");
    return static_cast<std::int32_t>(value);
  }
  static std::int32_t RequiredAccountNumber(const Line& line) {
    if (line.Field("ACCOUNTGTS").empty()) throw std::runtime_error("no account number");
    return AccountNumber(line);
  }

  std::int32_t Group(const Line& line) {
    const std::string lower = LowerCase(line.Field("ACCOUNTGROUPNAME"));
    std::int32_t key = 0;
    find_group_.Text(0, lower).First(&key);
    if (key != 0) return key;
    insert_group_.Text(0, line.Field("ACCOUNTGROUPNAME")).Int(1, tarif_politic_).Execute();
    find_group_.First(&key);
    if (key == 0) throw std::runtime_error("new group not found");
    return key;
  }
  std::int32_t Value(const Line& line) {
    const std::string name = utimport::Win1251("номинал_") + line.Field("ACCOUNTGROUPNAME", 8);
    std::int32_t key = 0;
    find_value_.Text(0, name).First(&key);
    if (key != 0) return key;
    insert_value_.Text(0, name).Execute();
    find_value_.First(&key);
    if (key == 0) throw std::runtime_error("new value not found");
    return key;
  }
  std::int32_t LookUpAccount(std::int32_t account_number) {
    std::int32_t key = 0;
    find_account_.Int(0, account_number).First(&key);
    return key;
  }
  std::int32_t CreateAccount(const Line& line, std::int32_t value, std::int32_t group) {
    std::int32_t account = 0;
    next_account_.First(&account);
    insert_account_.Int(0, account).Int(1, value).Int(2, group).Text(3, utimport::Win1251("Счет ГТС")).Execute();
    reset_update_.Int(0, emitter_).Int(1, account).Execute();
    insert_gts_.Int(0, emitter_).Int(1, account);
    for (std::size_t i = 0; i < base_table_.size(); ++i)
      insert_gts_.TextOrNull(static_cast<int>(i) + 2, line.Field(base_table_[i]));
    insert_gts_.Execute();
    return account;
  }
  void UpdateGtsRow(const Line& line, std::int32_t account) {
    const int n = static_cast<int>(base_table_.size());
    for (int i = 0; i < n; ++i) update_gts_.TextOrNull(i, line.Field(base_table_[i]));
    update_gts_.Int(n, emitter_).Int(n + 1, account).Execute();
  }
  void SetValueAndGroup(std::int32_t account, std::int32_t value, std::int32_t group) {
    set_value_and_group_.Int(0, value).Int(1, group).Int(2, emitter_).Int(3, account).Execute();
  }
  void InsertPhone(const Line& line, const std::string& number, std::int32_t account) {
    insert_phone_.Int(0, emitter_).Int(1, account).Text(2, number);
    int i = 3;
    for (const char* field : {"GNAME", "STREET", "HOUSE", "APPARTMENT", "ADDITIONALINFO"})
      insert_phone_.Text(i++, line.Field(field));
    insert_phone_.Execute();
  }

  void NewNumber(const Line& line, const std::string& number) {
    std::int32_t account = LookUpAccount(RequiredAccountNumber(line));
    const std::int32_t group = Group(line);
    const std::int32_t value = Value(line);
    if (account != 0)
      SetValueAndGroup(account, value, group);
    else
      account = CreateAccount(line, value, group);
    InsertPhone(line, number, account);
  }

  void ReplaceNumber(const Line& line, const std::string& number) {
    const std::int32_t group = Group(line);
    const std::int32_t value = Value(line);
    std::int32_t current = 0, stored_number = 0;
    find_number_account_.Text(0, number).First(&current);
    find_stored_number_.Int(0, emitter_).Int(1, current).First(&stored_number);
    if (AccountNumber(line) == stored_number) {
      SetValueAndGroup(current, value, group);
      UpdateGtsRow(line, current);
      int i = 0;
      for (const char* field : {"GNAME", "STREET", "HOUSE", "APPARTMENT", "ADDITIONALINFO"})
        update_address_.Text(i++, line.Field(field));
      update_address_.Text(5, number).Execute();
      return;
    }
    delete_number_.Text(0, number).Execute();
    const std::int32_t target = LookUpAccount(RequiredAccountNumber(line));
    if (target == 0) {
      InsertPhone(line, number, CreateAccount(line, value, group));
    } else {
      UpdateGtsRow(line, target);
      InsertPhone(line, number, target);
    }
  }

  void AccountOnly(const Line& line) {
    const std::int32_t account = LookUpAccount(RequiredAccountNumber(line));
    const std::int32_t group = Group(line);
    const std::int32_t value = Value(line);
    if (account == 0) {
      CreateAccount(line, value, group);
      return;
    }
    delete_account_phones_.Int(0, emitter_).Int(1, account).Execute();
    SetValueAndGroup(account, value, group);
  }

  std::int32_t emitter_, tarif_politic_;
  Statement find_number_, find_number_account_, find_account_, find_stored_number_, find_group_, insert_group_,
      find_value_, insert_value_, next_account_, insert_account_, reset_update_, insert_gts_, update_gts_,
      set_value_and_group_, insert_phone_, update_address_, delete_number_, delete_account_phones_;
  std::vector<std::string> base_table_;
};

template <typename Importer>
int Run(Connection& c, const Definition& d, Importer& importer, const std::string& file, long group) {
  utimport::LineReader reader(file);
  std::vector<std::string> values;
  long lines = 0, errors = 0;
  if (group > 1) {
    Statement savepoint(c, "SAVEPOINT FLOOR_LINE");
    Statement undo(c, "ROLLBACK TO SAVEPOINT FLOOR_LINE");
    long in_group = 0;
    while (!reader.AtEnd()) {
      const std::string taken = Trim(reader.ReadLine().text);
      if (taken.empty()) continue;
      ++lines;
      if (!c.tr) c.Start();
      try {
        utimport::SplitLine(taken, ';', values);
        savepoint.Execute();
        importer.Apply(Line(d, values));
      } catch (const std::exception&) {
        undo.Execute();
        ++errors;
      }
      if (++in_group == group) {
        c.Commit();
        in_group = 0;
      }
    }
    if (c.tr) c.Commit();
  } else {
    while (!reader.AtEnd()) {
      const std::string taken = Trim(reader.ReadLine().text);
      if (taken.empty()) continue;
      ++lines;
      try {
        utimport::SplitLine(taken, ';', values);
        c.Start();
        importer.Apply(Line(d, values));
        c.Commit();
      } catch (const std::exception&) {
        c.Rollback();
        ++errors;
      }
    }
  }
  std::printf("lines %ld errors %ld\n", lines, errors);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: floor IMPORT DATABASE FILE [GROUP] (imports 1 and 4)\n");
    return 64;
  }
  try {
    const std::int32_t number = std::atoi(argv[1]);
    const long group = argc == 5 ? std::atol(argv[4]) : 1;
    if (group < 1) throw std::runtime_error("GROUP must be a whole number above 0");
    Connection c(argv[2]);
    const Definition d(c, number);
    if (number == 4) {
      BlockedNumbers importer(c);
      return Run(c, d, importer, argv[3], group);
    }
    if (number == 1) {
      Subscribers importer(c, d);
      return Run(c, d, importer, argv[3], group);
    }
    std::fprintf(stderr, "floor: no import %d\n", number);
    return 64;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floor: %s\n", e.what());
    return 1;
  }
}
