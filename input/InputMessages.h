// Messages of the import definition, the record loop and the field
// mapping, in Windows-1251.
#pragma once

#include <string>

#include "text/Cp1251.h"

namespace utimport {

inline const std::string kMsgNoImportNumber =
    Win1251("ERROR:Импорт не определен. Номер импорта задается параметром в командной строке");
inline const std::string kMsgBadImportNumber = Win1251("ERROR:Номер импорта задан не верно");
inline const std::string kMsgPrepareFailed = Win1251("ERROR:Ошибка подготовки импорта \"%s\"");
inline const std::string kMsgNoDefinition = Win1251("Не определен импорт \"%d\"");
inline const std::string kMsgNoImportName = Win1251("Не определено название импорта \"%d\"");
inline const std::string kMsgNoDivider = Win1251("Не определен разделитель для импорта \"%d\"");
inline const std::string kMsgNoPause = Win1251("Не определена пауза для импорта \"%d\"");
inline const std::string kMsgNoFile = Win1251("Не определен файл для импорта \"%d\"");
inline const std::string kMsgFileMissing = Win1251("Файл \"%s\" не существует");

inline const std::string kMsgCannotOpen = Win1251("Не удалось открыть файл \"%s\": %s");
inline const std::string kMsgCannotRead = Win1251("Ошибка чтения файла \"%s\": %s");
// The reason of kMsgCannotRead when the input file was cut short under the
// reader: bytes read, and the file's size when it was opened.
inline const std::string kMsgFileCutShort = Win1251("файл укорочен во время чтения: прочитано %d байт из %d");
inline const std::string kMsgCannotWrite = Win1251("Ошибка записи в файл \"%s\": %s");
inline const std::string kMsgProgress = Win1251("Обработано: %d");
inline const std::string kMsgLineFailed = Win1251("Ошибка при импорте строки № %d  ");
// The error that ended a run, and the number of the line where it stopped:
// the lines before it are done, that line and those after it are not.
inline const std::string kMsgRunStoppedAtLine = Win1251("%s (импорт прерван на строке № %d)");
// A run that keeps its place (CommitGroups): the state file, and the
// system's reason.
inline const std::string kMsgStateUnwritable = Win1251("Не удалось записать состояние импорта в файл \"%s\": %s");
// What a run finished of a group that an earlier run left halfway through
// its commit: the group's first and last lines, its transaction.
inline const std::string kMsgInterruptedGroupCommitted = Win1251(
    "Строки № %d-%d прерванного запуска сохранены: их транзакция %d, подготовленная к подтверждению, подтверждена");
inline const std::string kMsgInterruptedGroupRolledBack =
    Win1251("Строки № %d-%d прерванного запуска не сохранены: их транзакция %d, не подготовленная до конца, отменена");
// Its rejected lines: how many, and the rejected-lines file.
inline const std::string kMsgInterruptedRejectedAppended =
    Win1251("Отклоненные строки прерванного запуска (%d) дописаны в \"%s\"");
// The input file is no longer the one they were read from: their numbers.
inline const std::string kMsgInterruptedRejectedLost = Win1251(
    "Отклоненные строки прерванного запуска (№ %s) не дописаны в import.log: файл импорта с тех пор заменен; "
    "причины отклонения в журнале событий того запуска");
// The line was read as UTF-8 and holds this character (U+XXXX), which
// Windows-1251 lacks.
inline const std::string kMsgUtf8Unmappable = Win1251(
    "Строка в кодировке UTF-8 содержит символ %s, которого нет в Windows-1251: строка не "
    "импортирована и сохранена в import.log как прочитана");
inline const std::string kMsgLineTooLong =
    Win1251("Строка длиннее %d символов: строка не импортирована и сохранена целиком в import.log");

inline const std::string kMsgRequiredFieldMissing = Win1251("Нет требуемого поля в строке %d");
inline const std::string kMsgRequiredFieldEmpty = Win1251("Требуемое поле пустое в строке %d");
inline const std::string kMsgListIndexOutOfBounds = "List index out of bounds (%d)";
// Follows kMsgListIndexOutOfBounds: the field's name and the import number.
inline const std::string kMsgFieldNotDefined =
    Win1251(": поле \"%s\" импорта %d не описано в tbExportFields (нет строки, или FieldIndex меньше 1)");

}  // namespace utimport
