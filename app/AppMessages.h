// Messages and captions of the application shell, in Windows-1251.
#pragma once

#include <string>

#include "platform/Cp1251.h"

inline const std::string kAppTitle = Win1251("Импорт");
inline const std::string kMsgImportStarted = Win1251("Импорт \"%s\" стартовал");
inline const std::string kMsgImportFinished = Win1251("Импорт \"%s\" завершен. Импортировано: %d. Ошибок: %d. ");
inline const std::string kMsgApplicationError = "ERROR:\"%s\"";
// Followed directly by the system's text for the error.
inline const std::string kMsgTrayIconCreateFailed = "TrayIcon Shell_NotifyIcon(Create): ";
inline const std::string kCaptionStop = Win1251("Остановить");
inline const std::string kCaptionExit = Win1251("Выгрузить");
