// Messages of the record importers, in Windows-1251.
#pragma once

#include <string>

#include "text/Cp1251.h"

namespace utimport {

// Imports 1 and 2: the repeated-record question (asked of nobody: the
// answer comes from the run's answers) and the failures of our own checks.
inline const std::string kDuplicateCaption = "MavoAdmin";
inline const std::string kMsgPhoneRepeated =
    Win1251("Телефонный номер повторился!\r\nЧто делать с информацией об абоненте из файла?");
inline const std::string kMsgAccountRepeated = Win1251("Счет повторился!\r\nЧто делать с информацией о счете?");
inline const std::string kMsgSubscriberAccountMissing = Win1251("Счет абонента должен быть определен");
inline const std::string kMsgSubscriberAccountNotWhole = Win1251("Счет абонента \"%s\" не является целым числом");
inline const std::string kMsgNoBaseTableFields = Win1251("Не определены поля базовой таблицы %s для импорта \"%d\"");

// Import 3: localities.
inline const std::string kMsgNameTooLong = Win1251("\"%s %s\" не умещается в длину поля");
// A definition whose only base-table field is GEOGRAPHYNAME leaves the
// updates nothing to assign; the name is written by statements of their own.
inline const std::string kMsgNoBaseTableFieldsButName =
    Win1251("Не определены поля базовой таблицы %s для импорта \"%d\", кроме GEOGRAPHYNAME");

// Import 5: zones and tariffs.
inline const std::string kMsgTariffAndCodeEmpty = Win1251("Поля \"№ тарифной политики\" и \"полный код\" пусты");
inline const std::string kMsgLocalityNameMissing =
    Win1251("При импорте населенных пунктов \"название нас. пункта\" и \"полный код\" должны указываться\"");
inline const std::string kMsgBadOutputZone = Win1251("Неправильно определен \"№ выходной зоны\"");
inline const std::string kMsgBadTariffPolicy = Win1251("Неправильно определен \"№ тарифной политики\"");
inline const std::string kMsgBadService = Win1251("Неправильно определен \"№ услуги\"");
// A number field whose value is given but is not a number: the field's
// caption, then its value as the line has it.
inline const std::string kMsgNotANumber = Win1251("Неправильно определен \"%s\": \"%s\" не является числом");

// Import 6: account activation.
inline const std::string kMsgBadAccount = Win1251("Счет указан неправильно");
inline const std::string kMsgAccountNotFound = Win1251("Счет \"%d\" не найден");
inline const std::string kMsgBadFirstAccess = Win1251("Ошибка считывания \"даты первого использования\"");
inline const std::string kMsgBadStartTime = Win1251("Ошибка считывания \"даты активации\"");
inline const std::string kMsgBadDaysLimit = Win1251("Ошибка считывания \"срока действия\"");

}  // namespace utimport
