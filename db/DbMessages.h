// Messages of the connection, in Windows-1251.
#pragma once

#include <string>

#include "platform/Cp1251.h"

inline const std::string kMsgConnected = Win1251("Подключение к БД \"%s\" успешно");
inline const std::string kMsgConnectFailed = Win1251("ERROR:Ошибка подкдючения к БД \"%s\"");
inline const std::string kMsgDisconnected = Win1251("Отключение от БД  успешно");
inline const std::string kMsgDisconnectFailed = Win1251("ERROR:Ошибка отключения от БД \"%s\"");
