#include "platform/TrayIcon.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "platform/windows/ApplicationWindow.h"
#include "platform/windows/SystemErrorText.h"

namespace utimport {

namespace {

constexpr UINT kIconId = 1;
// The message the icon sends to its window for every mouse event on it;
// l_param carries the mouse message.
constexpr UINT kCallbackMessage = 3158;                          // 0x0C56
constexpr UINT kRecordFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;  // 7
const char* const kIconResource = "MAINICON";

// The first version of the record, which every system with a notification
// area takes: 88 bytes in a 32-bit program; its handles make it 104 bytes
// in a 64-bit one.
constexpr DWORD kRecordSize = NOTIFYICONDATAA_V1_SIZE;
static_assert(sizeof(void*) != 4 || kRecordSize == 88);

// Menu item identifiers are positions counted from 1: 0 is what the menu
// reports when nothing was chosen.
HMENU BuildMenu(const std::vector<TrayMenuItem>& items) {
  HMENU menu = CreatePopupMenu();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].caption == kTrayMenuSeparator) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING, i + 1, items[i].caption.c_str());
    }
  }
  return menu;
}

}  // namespace

struct TrayIcon::Platform {
  Application::Platform& app;
  std::string tip;
  std::vector<TrayMenuItem> items;
  HMENU menu = nullptr;
  NOTIFYICONDATAA record{};

  LRESULT Message(LPARAM mouse_event);
  void FillRecord();
};

// Only a press of the right button opens the menu: left clicks, double
// clicks, releases and moves are ignored.
LRESULT TrayIcon::Platform::Message(LPARAM mouse_event) {
  if (static_cast<UINT>(mouse_event) != WM_RBUTTONDOWN) return 1;
  // Without the foreground, the menu would not close when the user clicks
  // elsewhere.
  SetForegroundWindow(app.window);
  POINT at{};
  GetCursorPos(&at);
  const int chosen = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                    at.x, at.y, 0, app.window, nullptr);
  if (chosen > 0 && static_cast<size_t>(chosen) <= items.size() && items[chosen - 1].on_click) {
    items[chosen - 1].on_click();
  }
  // A message after the menu lets the window leave the foreground state the
  // menu needed; without it the next opening of the menu may misbehave.
  PostMessageA(app.window, WM_NULL, 0, 0);
  return 1;
}

void TrayIcon::Platform::FillRecord() {
  record = NOTIFYICONDATAA{};
  record.cbSize = kRecordSize;
  record.hWnd = app.window;
  record.uID = kIconId;
  record.uFlags = kRecordFlags;
  record.uCallbackMessage = kCallbackMessage;
  record.hIcon = LoadIconA(GetModuleHandleA(nullptr), kIconResource);
  // The rest of the tip field stays zero.
  std::strncpy(record.szTip, tip.c_str(), sizeof record.szTip - 1);
}

TrayIcon::TrayIcon(Application& app, std::string tip, std::vector<TrayMenuItem> menu)
    : platform_(std::make_unique<Platform>(Platform{app.platform(), std::move(tip), std::move(menu)})) {
  platform_->menu = BuildMenu(platform_->items);
  Platform& p = *platform_;
  p.app.handlers[kCallbackMessage] = [&p](WPARAM, LPARAM l_param) { return p.Message(l_param); };
}

TrayIcon::~TrayIcon() {
  platform_->app.handlers.erase(kCallbackMessage);
  DestroyMenu(platform_->menu);
}

std::optional<std::string> TrayIcon::Add() {
  platform_->FillRecord();
  if (!Shell_NotifyIconA(NIM_ADD, &platform_->record)) return SystemErrorText(GetLastError());
  return std::nullopt;
}

void TrayIcon::Remove() { Shell_NotifyIconA(NIM_DELETE, &platform_->record); }

}  // namespace utimport
