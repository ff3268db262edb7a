#include "platform/TrayIcon.h"

namespace utimport {

// No notification area on a server: the commands of the menu are the
// signals that the Application collects.
struct TrayIcon::Platform {};

TrayIcon::TrayIcon(Application&, std::string, std::vector<TrayMenuItem>) : platform_(std::make_unique<Platform>()) {}

TrayIcon::~TrayIcon() = default;

std::optional<std::string> TrayIcon::Add() { return std::nullopt; }

void TrayIcon::Remove() {}

}  // namespace utimport
