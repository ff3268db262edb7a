// Messages of connecting, disconnecting and the settings that name the
// database, in Windows-1251.
#pragma once

#include <string>

#include "text/Cp1251.h"

namespace utimport {

inline const std::string kMsgConnected = Win1251("Подключение к БД \"%s\" успешно");
inline const std::string kMsgConnectFailed = Win1251("ERROR:Ошибка подкдючения к БД \"%s\"");
inline const std::string kMsgDisconnected = Win1251("Отключение от БД  успешно");
inline const std::string kMsgDisconnectFailed = Win1251("ERROR:Ошибка отключения от БД \"%s\"");

// The reason of kMsgConnectFailed when the settings name no database; each
// names the settings file.
inline const std::string kMsgSettingsMissing = Win1251("файл настроек \"%s\" не найден");
inline const std::string kMsgSettingsUnreadable = Win1251("файл настроек \"%s\" не читается: %s");
inline const std::string kMsgSettingsNoSection = Win1251("в файле настроек \"%s\" нет раздела [DB]");
inline const std::string kMsgSettingsNoDatabase =
    Win1251("в разделе [DB] файла настроек \"%s\" не задан DBFile (путь к базе данных)");

// The reason of kMsgConnectFailed when the password file cannot be taken:
// the file, what named it (kPasswordFileKey or kMsgServiceCredential), and
// the system's reason or the file's rights. Never what the file holds.
inline const std::string kPasswordFileKey = "DBPassFile";
inline const std::string kMsgServiceCredential = Win1251("учетные данные службы");
inline const std::string kMsgPasswordFileUnreadable = Win1251("файл пароля \"%s\" (%s) не читается: %s");
inline const std::string kMsgPasswordFileEmpty = Win1251("файл пароля \"%s\" (%s) пуст");
inline const std::string kMsgPasswordFileReadableByAll = Win1251(
    "файл пароля \"%s\" (%s) может прочесть любой пользователь (права %s): пароль не взят; оставьте "
    "чтение владельцу и группе (chmod o-rwx)");

}  // namespace utimport
