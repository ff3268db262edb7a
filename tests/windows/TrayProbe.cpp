// trayprobe: plays the operator's mouse on the notification-area icon of a
// utimport.exe that is starting, by sending the icon's callback message to
// the program's window as the notification area does, and reports what
// happened, one line per check. Used by scripts/test_windows.sh under Wine;
// start it before the program, which it waits for.
//
//   trayprobe          in the program's first second: checks that a request
//                      to close the program from outside is refused, that a
//                      left click, a double click, a right button release
//                      and a move open no menu (the message comes back at
//                      once, answered with 1), that a right button press
//                      opens the menu "Остановить", a separator,
//                      "Выгрузить", and then chooses "Выгрузить". Everything
//                      up to the choice must happen before the program's
//                      timer starts the run; the probe fails when it was
//                      slower, as the program's outcome then tells nothing
//                      about the menu.
//   trayprobe stop MS  MS milliseconds after the window appeared (the run
//                      is under way then): a right button press, and once
//                      the run serves the menu between two lines,
//                      "Остановить".
//
// Exit code 0 when every check held.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "text/Cp1251.h"

using namespace utimport;

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kCallbackMessage = 3158;
constexpr UINT kIconId = 1;
const char* const kWindowClass = "TfrmUtImport";  // the program's window class
const char* const kMenuClass = "#32768";          // the class of every popup menu window

int failures = 0;

void Print(const char* verdict, const std::string& what) {
  std::printf("  %s  %s\n", verdict, what.c_str());
  std::fflush(stdout);
}

void Report(bool ok, const std::string& what) {
  Print(ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

// Polls for a window of the class (a visible one if asked) until it exists
// or the time is up.
HWND WaitForWindow(const char* cls, bool visible, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    HWND window = FindWindowA(cls, nullptr);
    if (window && (!visible || IsWindowVisible(window))) return window;
    if (Clock::now() > deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Sends a mouse event of the icon and waits for the answer. A menu opened
// by it would keep the answer back until the menu closes.
bool AnsweredAtOnce(HWND window, UINT mouse_event) {
  DWORD_PTR result = 0;
  LRESULT sent = SendMessageTimeoutA(window, kCallbackMessage, kIconId, mouse_event, SMTO_ABORTIFHUNG, 2000, &result);
  return sent != 0 && result == 1;
}

std::string Caption(HMENU menu, UINT position) {
  char text[128] = {};
  int length = GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  if (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) return "-";
  return std::string(text, length > 0 ? length : 0);
}

// Windows lets another process read a popup menu; Wine keeps menus inside
// their process. There the choice below still shows that Выгрузить is the
// last item.
void CheckItems(HWND menu_window) {
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menu_window, MN_GETHMENU, 0, 0));
  const int count = menu ? GetMenuItemCount(menu) : -1;
  if (count < 0) {
    Print("skip", "the menu's items cannot be read from another process here");
    return;
  }
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(Caption(menu, i));
  const std::vector<std::string> expected = {Win1251("Остановить"), "-", Win1251("Выгрузить")};
  std::string seen;
  for (const std::string& item : items) seen += (seen.empty() ? "" : " | ") + Utf8(item);
  Report(items == expected, "the menu holds Остановить, a separator and Выгрузить (seen: " + seen + ")");
}

// An item by the keyboard as a person would choose it: from nothing
// selected, down goes to the first item and up wraps to the last one; Enter
// chooses it.
void ChooseItem(HWND menu_window, WPARAM arrow) {
  PostMessageA(menu_window, WM_KEYDOWN, arrow, 0);
  PostMessageA(menu_window, WM_KEYUP, arrow, 0);
  PostMessageA(menu_window, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageA(menu_window, WM_KEYUP, VK_RETURN, 0);
}

HWND WaitForProgram() {
  // The caller starts the program once this line is out.
  Print("... ", "waiting for the program's window");
  HWND window = WaitForWindow(kWindowClass, false, std::chrono::seconds(120));
  Report(window != nullptr, "the program's window appeared");
  return window;
}

int UnloadInFirstSecond() {
  HWND window = WaitForProgram();
  if (!window) return 1;
  const auto found = Clock::now();

  // Before the run a close request is refused and only hides the program;
  // obeyed, it would take the window, and with it the timer and the icon.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  Report(IsWindow(window) != 0, "a request to close from outside leaves the program running");

  struct Ignored {
    UINT event;
    const char* name;
  };
  const Ignored kIgnored[] = {{WM_LBUTTONDOWN, "left press"},
                              {WM_LBUTTONDBLCLK, "left double click"},
                              {WM_RBUTTONUP, "right release"},
                              {WM_MOUSEMOVE, "move"}};
  for (const Ignored& e : kIgnored) {
    Report(AnsweredAtOnce(window, e.event), std::string("a ") + e.name + " opens nothing");
  }

  PostMessageA(window, kCallbackMessage, kIconId, WM_RBUTTONDOWN);
  HWND menu_window = WaitForWindow(kMenuClass, true, std::chrono::seconds(10));
  Report(menu_window != nullptr, "a right press opens the menu");
  if (!menu_window) return 1;
  CheckItems(menu_window);
  ChooseItem(menu_window, VK_UP);

  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - found);
  Report(took < std::chrono::milliseconds(800),
         "Выгрузить was chosen in the program's first second (" + std::to_string(took.count()) + " ms)");
  return failures == 0 ? 0 : 1;
}

// During the run the press waits in the queue until the record loop lets
// messages be handled, after the line in hand; the menu opens then.
int StopDuringRun(int after_ms) {
  HWND window = WaitForProgram();
  if (!window) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
  Report(IsWindow(window) != 0, "the program still runs " + std::to_string(after_ms) + " ms after its start");
  PostMessageA(window, kCallbackMessage, kIconId, WM_RBUTTONDOWN);
  HWND menu_window = WaitForWindow(kMenuClass, true, std::chrono::seconds(30));
  Report(menu_window != nullptr, "the run opens the menu between two lines");
  if (!menu_window) return 1;
  ChooseItem(menu_window, VK_DOWN);
  Print("... ", "Остановить chosen");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "stop") return StopDuringRun(std::atoi(argv[2]));
  if (argc == 1) return UnloadInFirstSecond();
  std::fprintf(stderr, "usage: trayprobe [stop MS]\n");
  return 64;
}
