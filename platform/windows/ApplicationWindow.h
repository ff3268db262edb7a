// The Windows side of Application: the hidden window that carries the
// one-shot timer and receives the messages of the notification-area icon.
// Only the Windows implementations in platform/windows include this.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <map>

#include "platform/Application.h"

namespace utimport {

struct Application::Platform {
  using MessageHandler = std::function<LRESULT(WPARAM w_param, LPARAM l_param)>;

  HWND window = nullptr;
  // Handlers of further messages of the window, by message number (the
  // notification-area icon's callback message).
  std::map<UINT, MessageHandler> handlers;
  // An error raised by a handler. It cannot travel through the system's
  // frames between DispatchMessage and the window procedure, so it waits
  // here and is raised again once DispatchMessage has returned.
  std::exception_ptr pending_error;
};

}  // namespace utimport
