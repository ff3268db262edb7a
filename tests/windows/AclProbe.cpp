// aclprobe FILE: reads back the access list of a file that utimport.exe
// created for its owner only (import.log) and reports, one line per check,
// whether it lets the running account alone in: every entry that allows
// access is the account's (or, under Wine, the system's), the account may
// read and write, and the list is protected (it took nothing from the
// directory) with the one entry the program gave it. Used by
// scripts/test_windows.sh; prints the list in the system's text form too.
//
// Wine does not keep a file's access list: it turns the list into the Unix
// mode bits when the file is created, and builds one from the mode bits
// when asked (an entry for the system and one for the owner). Under Wine
// the last check is therefore skipped; the script checks the mode bits.
// Exit code 0 when every check held, 1 when one failed, 2 when the system
// gave no list to check.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Report(bool ok, const std::string& what) {
  std::printf("  %s  %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

std::vector<unsigned char> RunningAccountSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!read) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  return std::vector<unsigned char>(static_cast<unsigned char*>(sid),
                                    static_cast<unsigned char*>(sid) + GetLengthSid(sid));
}

// Wine's ntdll has functions of its own that Windows lacks.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aclprobe FILE\n");
    return 64;
  }
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD error =
      GetNamedSecurityInfoA(argv[1], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &raw);
  if (error != ERROR_SUCCESS || !raw) {
    std::printf("  skip  the system gives no security descriptor for %s (error %lu)\n", argv[1], error);
    return 2;
  }
  std::unique_ptr<void, LocalFreer> descriptor(raw);
  if (!dacl) {
    std::printf("  skip  the system gives no access list for %s\n", argv[1]);
    return 2;
  }

  char* text = nullptr;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(raw, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                           nullptr)) {
    std::printf("  ...   access list: %s\n", text);
    LocalFree(text);
  }

  const std::vector<unsigned char> account = RunningAccountSid();
  PSID system = nullptr;
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  AllocateAndInitializeSid(&nt_authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  bool others_allowed = false;
  bool account_reads_and_writes = false;
  const DWORD kReadWrite = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = &allowed->SidStart;
    const bool is_account = !account.empty() && EqualSid(sid, const_cast<unsigned char*>(account.data()));
    if (is_account) {
      account_reads_and_writes = account_reads_and_writes || (allowed->Mask & kReadWrite) == kReadWrite;
    } else if (!(UnderWine() && system && EqualSid(sid, system))) {
      others_allowed = true;
    }
  }
  if (system) FreeSid(system);
  Report(!others_allowed, "nobody but the running account is allowed in");
  Report(account_reads_and_writes, "the running account may read and write the file");

  if (UnderWine()) {
    std::printf("  skip  the list as stored: Wine keeps only the Unix mode bits made from it\n");
  } else {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(raw, &control, &revision);
    Report((control & SE_DACL_PROTECTED) != 0 && dacl->AceCount == 1,
           "the list is protected and holds the one entry (" + std::to_string(dacl->AceCount) + ")");
  }
  return failures == 0 ? 0 : 1;
}
