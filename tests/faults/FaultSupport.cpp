#include "tests/faults/FaultSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

#ifndef UT_SOURCE_DIR
#error "UT_SOURCE_DIR must name the source directory"
#endif

namespace utimport {

namespace {

namespace fs = std::filesystem;

// The port of the shared server that other people's tests use: a private
// server must never take it, nor its state directory.
constexpr int kSharedPort = 3050;

std::string Joined(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  std::string text;
  for (const std::string& row : rows) text += (text.empty() ? "" : "\n") + row;
  return text;
}

// A loopback port that nothing listens on now. Another program could take
// it before the server does; the server's start would then fail loudly.
int FreeLoopbackPort() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    close(fd);
    if (port > 0 && port != kSharedPort) return port;
  }
  throw std::runtime_error("no free loopback port");
}

std::string ProcFile(pid_t pid, const std::string& name) { return "/proc/" + std::to_string(pid) + "/" + name; }

// The system call the main thread is in, from /proc/<pid>/syscall; -1 when
// it runs in user space or cannot be told.
long CurrentSyscall(pid_t pid) {
  std::istringstream in(FileText(ProcFile(pid, "syscall")));
  long number = -1;
  if (!(in >> number)) return -1;
  return number;
}

// A sleep that SIGSTOP interrupted goes on as restart_syscall after SIGCONT,
// but so do other waits (poll, futex); only a fresh sleep tells the pause.
bool InPause(pid_t pid) {
  const long call = CurrentSyscall(pid);
  return call == SYS_clock_nanosleep || call == SYS_nanosleep;
}

}  // namespace

const char* const kDisconnected = "Отключение от БД  успешно";
const char* const kConnectFailedPrefix = "ERROR:Ошибка подкдючения к БД \"";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ConnectedMessage(const std::string& db_file) { return "Подключение к БД \"" + db_file + "\" успешно"; }

std::string StartedMessage(const std::string& import_name) { return "Импорт \"" + import_name + "\" стартовал"; }

std::string FinishedMessage(const std::string& import_name, int lines, int errors) {
  return "Импорт \"" + import_name + "\" завершен. Импортировано: " + std::to_string(lines) +
         ". Ошибок: " + std::to_string(errors) + ". ";
}

std::string LocalDay(int days_from_today) {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  localtime_r(&now, &day);
  day.tm_mday += days_from_today;
  day.tm_hour = 12;  // mktime carries the day over; noon is clear of any clock change
  std::mktime(&day);
  char name[16];
  std::strftime(name, sizeof name, "%Y_%m_%d", &day);
  return name;
}

std::string LineFailurePrefix(int line_number) {
  return "Ошибка при импорте строки № " + std::to_string(line_number) + "  ";
}

FaultImport BlockedNumbersImport(int lines) {
  FaultImport import{"BlockedNumbers",
                     4,
                     "Блокированные номера",
                     {},
                     "tbBadPhones",
                     "NumberA",
                     {},
                     "select NumberA || '|' || Status from tbBadPhones order by 1;",
                     nullptr};
  std::vector<std::string> rows;
  for (int i = 1; i <= lines; ++i) {
    const std::string number = "555000" + std::to_string(i);
    import.lines.push_back(number + ";1");
    import.gate_values.push_back(number);
    rows.push_back(number + "|1");
  }
  import.footprint = [rows](int committed) {
    return Joined(std::vector<std::string>(rows.begin(), rows.begin() + committed));
};
return import;
}  // namespace utimport

FaultImport SubscribersImport(int lines) {
  FaultImport import{"Subscribers",
                     1,
                     "Абоненты ГТС",
                     {},
                     "tbPhones",
                     "NumberA",
                     {},
                     "select 'accounts ' || count(*) from tbAccounts\n"
                     "union all select 'updates ' || count(*) from tbAccountsUpdate\n"
                     "union all select 'groups ' || count(*) from tbAccountGroups\n"
                     "union all select 'gts ' || AccountGts || '|' || FIO || '|' || ADDRESS from tbGts\n"
                     "union all select 'phone ' || NumberA || '|' || Street || '|' || House from tbPhones\n"
                     "order by 1;",
                     nullptr};
  for (int i = 1; i <= lines; ++i) {
    const std::string n = std::to_string(i);
    import.lines.push_back("100" + n + ";Обычный;495111000" + n + ";Москва;Тверская;" + n + ";;;Абонент " + n +
                           ";Тверская, " + n);
    import.gate_values.push_back("495111000" + n);
  }
  import.footprint = [](int committed) {
    std::vector<std::string> rows{"accounts " + std::to_string(committed), "updates " + std::to_string(committed),
                                  std::string("groups ") + (committed > 0 ? "1" : "0")};
  for (int i = 1; i <= committed; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back("gts 100" + n + "|Абонент " + n + "|Тверская, " + n);
    rows.push_back("phone 495111000" + n + "|Тверская|" + n);
  }
  return Joined(rows);
};
return import;
}

std::string DefinitionSql(const FaultImport& import, const std::string& input_file, int sleep_pause) {
  struct Field {
    const char* name;
    int required, base_table;
  };
  static const std::vector<Field> kBlocked{{"NUMBERA", 1, 0}, {"STATUS", 1, 0}};
  // ACCOUNTGTS, FIO and ADDRESS are columns of tbGts, the import's base table.
  static const std::vector<Field> kSubscribers{
      {"ACCOUNTGTS", 1, 1}, {"ACCOUNTGROUPNAME", 1, 0}, {"NUMBERA", 0, 0},        {"GNAME", 0, 0}, {"STREET", 0, 0},
      {"HOUSE", 0, 0},      {"APPARTMENT", 0, 0},       {"ADDITIONALINFO", 0, 0}, {"FIO", 0, 1},   {"ADDRESS", 0, 1}};
  const std::string id = std::to_string(import.number);
  std::string sql =
      "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('KCNAME', '3');\n"
      "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
      "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (" +
      id + ", " + QuotedSqlString(import.import_name) + ", 59, " + std::to_string(sleep_pause) + ", " +
      QuotedSqlString(input_file) + ");\n";
  const auto& fields = import.number == 4 ? kBlocked : kSubscribers;
  for (size_t i = 0; i < fields.size(); ++i)
    sql +=
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (" +
        id + ", '" + fields[i].name + "', " + std::to_string(i + 1) + ", " + std::to_string(fields[i].required) + ", " +
        std::to_string(fields[i].base_table) + ");\n";
  sql +=
      "CREATE GENERATOR FAULT_REACHED;\n"
      "CREATE GENERATOR FAULT_GATE;\n"
      "CREATE EXCEPTION FAULT_FAIL 'fault injected by the test';\n";
  return sql;
}

std::string GateTriggerSql(const FaultImport& import, const std::string& value) {
  return std::string("SET TERM ^ ;\n") + "CREATE TRIGGER FAULT_GATE_TR FOR " + import.gate_table +
         " AFTER INSERT AS\n"
         "DECLARE VARIABLE x INTEGER;\n"
         "BEGIN\n"
         "  IF (NEW." +
         import.gate_column + " = " + QuotedSqlString(value) +
         ") THEN BEGIN\n"
         "    x = GEN_ID(FAULT_REACHED, 1);\n"
         "    WHILE (GEN_ID(FAULT_GATE, 0) = 0) DO x = 0;\n"
         "  END\n"
         "END^\n"
         "SET TERM ; ^\n";
}

std::string FailTriggerSql(const FaultImport& import, const std::string& value) {
  return std::string("SET TERM ^ ;\n") + "CREATE TRIGGER FAULT_FAIL_TR FOR " + import.gate_table +
         " AFTER INSERT AS\n"
         "BEGIN\n"
         "  IF (NEW." +
         import.gate_column + " = " + QuotedSqlString(value) +
         ") THEN EXCEPTION FAULT_FAIL;\n"
         "END^\n"
         "SET TERM ; ^\n";
}

std::vector<std::string> PreloadedShim(const std::string& shim) {
  std::vector<std::string> env{"LD_PRELOAD=" + shim};
  if (const char* asan = std::getenv("ASAN_OPTIONS"))
    env.push_back(std::string("ASAN_OPTIONS=") + asan + ":verify_asan_link_order=0");
  return env;
}

void WriteInput(const std::string& path, const std::vector<std::string>& utf8_lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : utf8_lines) out << Win1251(line) << "\r\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string RejectedLines(const std::vector<std::string>& utf8_lines) {
  std::string text;
  for (const std::string& line : utf8_lines) text += line + "\r\n";
  return text;
}

PrivateServer::PrivateServer() : state_("ut-fbserver"), port_(FreeLoopbackPort()) { Start(); }

PrivateServer::~PrivateServer() {
  try {
    Kill();
  } catch (...) {  // a destructor must not throw; the state directory goes all the same
  }
}

std::string PrivateServer::Path(const std::string& db_path) const {
  return "127.0.0.1/" + std::to_string(port_) + ":" + db_path;
}

void PrivateServer::Script(const std::string& command) const {
  if (port_ == kSharedPort) throw std::logic_error("a private server on the shared port");
  RunOptions options;
  options.env = {"UTIMPORT_FIREBIRD_PORT=" + std::to_string(port_), "UTIMPORT_FIREBIRD_STATE=" + state_.path()};
  CommandResult ran =
      RunCommand({"bash", std::string(UT_SOURCE_DIR) + "/scripts/firebird_server.sh", command}, options);
  if (ran.exit_code != 0)
    throw std::runtime_error("firebird_server.sh " + command + " failed (exit code " + std::to_string(ran.exit_code) +
                             "):\n" + ran.output + ran.errors + FileText(fs::path(state_.path()) / "firebird.out"));
}

void PrivateServer::Start() { Script("start"); }
void PrivateServer::Kill() { Script("kill"); }

void PrivateServer::Exec(const std::string& db_path, const std::string& utf8_sql) const {
  RunIsqlScript(state_.path(), Path(db_path), SysdbaPassword(), utf8_sql);
}

std::string PrivateServer::QueryText(const std::string& db_path, const std::string& utf8_sql) const {
  return CompactLines(RunIsqlScript(state_.path(), Path(db_path), SysdbaPassword(), "SET HEADING OFF;\n" + utf8_sql));
}

void StopInPause(pid_t pid, const std::function<bool()>& wanted) {
  StopWhen(
      pid, [&] { return InPause(pid) && wanted(); }, "the program sleeps the pause after a line");
}

std::chrono::milliseconds CpuTime(pid_t pid) {
  const std::string stat = FileText(ProcFile(pid, "stat"));
  size_t close = stat.rfind(')');
  if (close == std::string::npos) throw std::runtime_error("no process " + std::to_string(pid));
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long ticks = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n)
    if (n >= 14) ticks += std::stoull(field);
  return std::chrono::milliseconds(ticks * 1000 / static_cast<unsigned long long>(sysconf(_SC_CLK_TCK)));
}

std::int64_t ReadPosition(pid_t pid, const std::string& path) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ProcFile(pid, "fd"), ec)) {
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (target != path && target != path + " (deleted)") continue;
    std::istringstream info(FileText(ProcFile(pid, "fdinfo/" + entry.path().filename().string())));
    std::string key;
    std::int64_t position = -1;
    while (info >> key)
      if (key == "pos:" && info >> position) return position;
  }
  return -1;
}

}  // namespace utimport
