// TrayIcon: the program's icon in the notification area, with its tip and
// its popup menu, for the life of the main window. A press of the right mouse
// button on the icon opens the menu at the cursor; the handler of the item
// chosen runs before the icon's message is done. Everything else the mouse
// does on the icon is ignored.
//
// A server (Linux) has no notification area: there the icon is never shown,
// Add reports no failure, and the operator's commands arrive as signals
// through the Application instead (platform/Commands.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace utimport {

class Application;

struct TrayMenuItem {
  std::string caption;             // Windows-1251; kTrayMenuSeparator draws a line
  std::function<void()> on_click;  // none for a separator
};

inline const std::string kTrayMenuSeparator = "-";

class TrayIcon {
 public:
  // The icon belongs to app's window, whose messages bring it the mouse
  // events. tip: Windows-1251, at most 63 bytes are shown.
  TrayIcon(Application& app, std::string tip, std::vector<TrayMenuItem> menu);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Puts the icon in place. On failure, the system's text for it; the
  // program then goes on without the icon (and without its menu).
  std::optional<std::string> Add();
  // Takes the icon away; whether that worked is not looked at.
  void Remove();

  // What only the machine's own implementation knows (on Windows the
  // notification-icon record and the menu). Defined in platform/<system>/.
  struct Platform;

 private:
  std::unique_ptr<Platform> platform_;
};

}  // namespace utimport
