#include "platform/Application.h"

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "platform/Error.h"
#include "platform/windows/ApplicationWindow.h"
#include "platform/windows/SystemErrorText.h"

namespace utimport {

namespace {

// The window class that other programs know the program's window by (the
// name of its main window class from the first version on); it stays.
const char* const kWindowClass = "TfrmUtImport";
constexpr UINT_PTR kTimerId = 1;

// Messages go to the handler registered for them, others to the system's
// default. The window's user data points to the Platform, set from the
// creation parameter as the window is created.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(l_param);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* platform = reinterpret_cast<Application::Platform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (platform) {
    auto handler = platform->handlers.find(message);
    if (handler != platform->handlers.end()) {
      try {
        return handler->second(w_param, l_param);
      } catch (...) {
        platform->pending_error = std::current_exception();
        return 0;
      }
    }
  }
  return DefWindowProcA(window, message, w_param, l_param);
}

// A failure without an error code: CreateWindowEx fails so where there is
// no desktop or display to make windows on (Wine without one). The
// system's text for code 0 would read as a success.
const char* const kNoReasonGiven =
    "no reason given by the system (error code 0), as when there is no desktop or display to make "
    "windows on";

std::string FailureReason(DWORD error) {
  return error == ERROR_SUCCESS ? std::string(kNoReasonGiven) : SystemErrorText(error);
}

HWND CreateHiddenWindow(Application::Platform& platform) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = WindowProcedure;
  cls.hInstance = instance;
  cls.lpszClassName = kWindowClass;
  RegisterClassExA(&cls);  // fails harmlessly when the class is there already
  // A tool window: never a taskbar button of its own, even if shown. Not a
  // message-only window, since it must be able to take the foreground for
  // the icon's menu.
  HWND window =
      CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, &platform);
  // Read at once: any later call may overwrite it.
  const DWORD error = GetLastError();
  if (!window) throw Error("Cannot create the application window: " + FailureReason(error));
  return window;
}

void DispatchMessageOf(Application::Platform& platform, const MSG& msg) {
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  if (platform.pending_error) std::rethrow_exception(std::exchange(platform.pending_error, nullptr));
}

}  // namespace

Application::Application() : platform_(std::make_unique<Platform>()) {
  platform_->handlers[WM_TIMER] = [this](WPARAM id, LPARAM) -> LRESULT {
    if (id == kTimerId && timer_enabled_ && on_timer_) on_timer_();
    return 0;
  };
  // Left to the system, WM_CLOSE would destroy the window, and the program
  // would go on without its timer and its icon.
  platform_->handlers[WM_CLOSE] = [this](WPARAM, LPARAM) -> LRESULT {
    if (on_close_request_) on_close_request_();
    return 0;
  };
  platform_->window = CreateHiddenWindow(*platform_);
}

Application::~Application() { DestroyWindow(platform_->window); }

void Application::SetTimer(int interval_ms, std::function<void()> on_timer) {
  interval_ms_ = interval_ms;
  on_timer_ = std::move(on_timer);
}

// The system's timer runs from the moment it is enabled; disabling kills
// it, so no tick is left to come.
void Application::EnableTimer(bool enabled) {
  timer_enabled_ = enabled;
  if (enabled) {
    ::SetTimer(platform_->window, kTimerId, static_cast<UINT>(interval_ms_), nullptr);
  } else {
    ::KillTimer(platform_->window, kTimerId);
  }
}

void Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    DispatchMessageOf(*platform_, msg);
  }
}

void Application::Hide() { ShowWindow(platform_->window, SW_HIDE); }

void Application::Run() {
  SetWindowTextA(platform_->window, title_.c_str());
  MSG msg;
  while (!terminated_) {
    // 0 is WM_QUIT, -1 a failure of the queue itself: either way no more
    // messages will come.
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    DispatchMessageOf(*platform_, msg);
  }
}

}  // namespace utimport
