// Every message, caption and file-name text of the program, written out in
// full. The code and the other tests name these texts by their constants, so
// a changed letter in a constant would pass them all; here each constant is
// held against its text as the operator and the log files know it, byte for
// byte in Windows-1251.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/AppMessages.h"
#include "app/ConnectionMessages.h"
#include "importers/ReferenceMessages.h"
#include "importers/ImporterMessages.h"
#include "input/InputMessages.h"
#include "tests/support/CaseName.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct MessageCase {
  const char* name;  // the constant's name
  const std::string* constant;
  const char* text;  // UTF-8, as in the source of the constant
};

const MessageCase kMessages[] = {
    // The application shell.
    {"kAppTitle", &kAppTitle, "Импорт"},
    {"kMsgImportStarted", &kMsgImportStarted, "Импорт \"%s\" стартовал"},
    {"kMsgImportFinished", &kMsgImportFinished, "Импорт \"%s\" завершен. Импортировано: %d. Ошибок: %d. "},
    {"kMsgApplicationError", &kMsgApplicationError, "ERROR:\"%s\""},
    {"kMsgStoppedByCommand", &kMsgStoppedByCommand, "Импорт остановлен командой после строки № %d"},
    {"kMsgImportLocked", &kMsgImportLocked,
     "ERROR:Импорт %d уже выполняется другим процессом (файл блокировки \"%s\"%s): этот запуск "
     "завершен, ничего не изменив"},
    {"kMsgLockHolder", &kMsgLockHolder, ", процесс %d"},
    {"kMsgLockUnavailable", &kMsgLockUnavailable,
     "Не удалось взять блокировку импорта %d (файл \"%s\": %s): импорт выполняется без защиты от "
     "второго запуска"},
    {"kMsgCheckStarted", &kMsgCheckStarted, "Проверка файла: изменения не сохраняются"},
    {"kCheckEntryMark", &kCheckEntryMark, " [проверка]"},
    {"kMsgRejectLimitReached", &kMsgRejectLimitReached,
     "ERROR:Достигнут предел отклоненных строк (--max-rejected %d): импорт прерван после строки № %d"},
    {"kMsgMetricsUnwritable", &kMsgMetricsUnwritable, "Не удалось записать показатели запуска в файл \"%s\": %s"},
    {"kMsgTrayIconCreateFailed", &kMsgTrayIconCreateFailed, "TrayIcon Shell_NotifyIcon(Create): "},
    {"kCaptionStop", &kCaptionStop, "Остановить"},
    {"kCaptionUnload", &kCaptionUnload, "Выгрузить"},
    // The connection and its settings.
    {"kMsgConnected", &kMsgConnected, "Подключение к БД \"%s\" успешно"},
    {"kMsgConnectFailed", &kMsgConnectFailed, "ERROR:Ошибка подкдючения к БД \"%s\""},
    {"kMsgDisconnected", &kMsgDisconnected, "Отключение от БД  успешно"},
    {"kMsgDisconnectFailed", &kMsgDisconnectFailed, "ERROR:Ошибка отключения от БД \"%s\""},
    {"kMsgSettingsMissing", &kMsgSettingsMissing, "файл настроек \"%s\" не найден"},
    {"kMsgSettingsUnreadable", &kMsgSettingsUnreadable, "файл настроек \"%s\" не читается: %s"},
    {"kMsgSettingsNoSection", &kMsgSettingsNoSection, "в файле настроек \"%s\" нет раздела [DB]"},
    {"kMsgSettingsNoDatabase", &kMsgSettingsNoDatabase,
     "в разделе [DB] файла настроек \"%s\" не задан DBFile (путь к базе данных)"},
    {"kMsgOptionUnreadable", &kMsgOptionUnreadable,
     " (параметр %s в таблице DBOptions: нужна строка с целым числом в DefaultValue)"},
    // The record importers.
    {"kDuplicateCaption", &kDuplicateCaption, "MavoAdmin"},
    {"kMsgPhoneRepeated", &kMsgPhoneRepeated,
     "Телефонный номер повторился!\r\nЧто делать с информацией об абоненте из файла?"},
    {"kMsgAccountRepeated", &kMsgAccountRepeated, "Счет повторился!\r\nЧто делать с информацией о счете?"},
    {"kMsgSubscriberAccountMissing", &kMsgSubscriberAccountMissing, "Счет абонента должен быть определен"},
    {"kMsgSubscriberAccountNotWhole", &kMsgSubscriberAccountNotWhole, "Счет абонента \"%s\" не является целым числом"},
    {"kMsgNoBaseTableFields", &kMsgNoBaseTableFields, "Не определены поля базовой таблицы %s для импорта \"%d\""},
    {"kMsgNameTooLong", &kMsgNameTooLong, "\"%s %s\" не умещается в длину поля"},
    {"kMsgNoBaseTableFieldsButName", &kMsgNoBaseTableFieldsButName,
     "Не определены поля базовой таблицы %s для импорта \"%d\", кроме GEOGRAPHYNAME"},
    {"kMsgTariffAndCodeEmpty", &kMsgTariffAndCodeEmpty, "Поля \"№ тарифной политики\" и \"полный код\" пусты"},
    {"kMsgLocalityNameMissing", &kMsgLocalityNameMissing,
     "При импорте населенных пунктов \"название нас. пункта\" и \"полный код\" должны указываться\""},
    {"kMsgBadOutputZone", &kMsgBadOutputZone, "Неправильно определен \"№ выходной зоны\""},
    {"kMsgBadTariffPolicy", &kMsgBadTariffPolicy, "Неправильно определен \"№ тарифной политики\""},
    {"kMsgBadService", &kMsgBadService, "Неправильно определен \"№ услуги\""},
    {"kMsgNotANumber", &kMsgNotANumber, "Неправильно определен \"%s\": \"%s\" не является числом"},
    {"kMsgBadAccount", &kMsgBadAccount, "Счет указан неправильно"},
    {"kMsgAccountNotFound", &kMsgAccountNotFound, "Счет \"%d\" не найден"},
    {"kMsgBadFirstAccess", &kMsgBadFirstAccess, "Ошибка считывания \"даты первого использования\""},
    {"kMsgBadStartTime", &kMsgBadStartTime, "Ошибка считывания \"даты активации\""},
    {"kMsgBadDaysLimit", &kMsgBadDaysLimit, "Ошибка считывания \"срока действия\""},
    // The import definition, the record loop, line reading and the field mapping.
    {"kMsgNoImportNumber", &kMsgNoImportNumber,
     "ERROR:Импорт не определен. Номер импорта задается параметром в командной строке"},
    {"kMsgBadImportNumber", &kMsgBadImportNumber, "ERROR:Номер импорта задан не верно"},
    {"kMsgPrepareFailed", &kMsgPrepareFailed, "ERROR:Ошибка подготовки импорта \"%s\""},
    {"kMsgNoDefinition", &kMsgNoDefinition, "Не определен импорт \"%d\""},
    {"kMsgNoImportName", &kMsgNoImportName, "Не определено название импорта \"%d\""},
    {"kMsgNoDivider", &kMsgNoDivider, "Не определен разделитель для импорта \"%d\""},
    {"kMsgNoPause", &kMsgNoPause, "Не определена пауза для импорта \"%d\""},
    {"kMsgNoFile", &kMsgNoFile, "Не определен файл для импорта \"%d\""},
    {"kMsgFileMissing", &kMsgFileMissing, "Файл \"%s\" не существует"},
    {"kMsgCannotOpen", &kMsgCannotOpen, "Не удалось открыть файл \"%s\": %s"},
    {"kMsgCannotRead", &kMsgCannotRead, "Ошибка чтения файла \"%s\": %s"},
    {"kMsgFileCutShort", &kMsgFileCutShort, "файл укорочен во время чтения: прочитано %d байт из %d"},
    {"kMsgCannotWrite", &kMsgCannotWrite, "Ошибка записи в файл \"%s\": %s"},
    {"kMsgProgress", &kMsgProgress, "Обработано: %d"},
    {"kMsgLineFailed", &kMsgLineFailed, "Ошибка при импорте строки № %d  "},
    {"kMsgRunStoppedAtLine", &kMsgRunStoppedAtLine, "%s (импорт прерван на строке № %d)"},
    {"kMsgUtf8Unmappable", &kMsgUtf8Unmappable,
     "Строка в кодировке UTF-8 содержит символ %s, которого нет в Windows-1251: строка не "
     "импортирована и сохранена в import.log как прочитана"},
    {"kMsgLineTooLong", &kMsgLineTooLong,
     "Строка длиннее %d символов: строка не импортирована и сохранена целиком в import.log"},
    {"kMsgRequiredFieldMissing", &kMsgRequiredFieldMissing, "Нет требуемого поля в строке %d"},
    {"kMsgRequiredFieldEmpty", &kMsgRequiredFieldEmpty, "Требуемое поле пустое в строке %d"},
    {"kMsgListIndexOutOfBounds", &kMsgListIndexOutOfBounds, "List index out of bounds (%d)"},
    {"kMsgFieldNotDefined", &kMsgFieldNotDefined,
     ": поле \"%s\" импорта %d не описано в tbExportFields (нет строки, или FieldIndex меньше 1)"},
};

class MessageTextTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTextTest, IsTheSystemsTextInWindows1251) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(*c.constant, Win1251(c.text)) << c.name << " reads \"" << Utf8(*c.constant) << "\"";
}

// The constants are named without their "k" (kMsgConnected: MsgConnected).
INSTANTIATE_TEST_SUITE_P(Messages, MessageTextTest, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return TestNameOf(info.param.name + 1); });

// The comparison above converts its expected text as the constants are
// converted; these bytes, written out, show that conversion to be the
// Windows-1251 one the log files and the operator's programs expect.
TEST(MessageEncoding, CyrillicLettersAreSingleWindows1251Bytes) {
  EXPECT_EQ(kAppTitle, "\xC8\xEC\xEF\xEE\xF0\xF2");                         // Импорт
  EXPECT_EQ(kMsgProgress, "\xCE\xE1\xF0\xE0\xE1\xEE\xF2\xE0\xED\xEE: %d");  // Обработано: %d
}

}  // namespace

}  // namespace utimport
