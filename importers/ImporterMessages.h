// Messages of the record importers, in Windows-1251.
#pragma once

#include <string>

#include "platform/Cp1251.h"

inline const std::string kMsgImportNotAvailable =
    Win1251("Импорт %d в этой версии программы не поддерживается");

// Imports 1 and 2: the repeated-record question (asked of nobody: the
// answer comes from the run state) and the failures of our own checks.
inline const std::string kDuplicateCaption = "MavoAdmin";
inline const std::string kMsgPhoneRepeated =
    Win1251("Телефонный номер повторился!\r\nЧто делать с информацией об абоненте из файла?");
inline const std::string kMsgAccountRepeated = Win1251("Счет повторился!\r\nЧто делать с информацией о счете?");
inline const std::string kMsgSubscriberAccountMissing = Win1251("Счет абонента должен быть определен");
inline const std::string kMsgSubscriberAccountNotWhole = Win1251("Счет абонента \"%s\" не является целым числом");
inline const std::string kMsgNoBaseTableFields =
    Win1251("Не определены поля базовой таблицы %s для импорта \"%d\"");
