// Messages and captions of the application shell, in Windows-1251.
#pragma once

#include <string>

#include "text/Cp1251.h"

namespace utimport {

inline const std::string kAppTitle = Win1251("Импорт");
inline const std::string kMsgImportStarted = Win1251("Импорт \"%s\" стартовал");
inline const std::string kMsgImportFinished = Win1251("Импорт \"%s\" завершен. Импортировано: %d. Ошибок: %d. ");
inline const std::string kMsgApplicationError = "ERROR:\"%s\"";
// After the line in hand, when a command stopped the run: the number of the
// last line taken (0 when none was).
inline const std::string kMsgStoppedByCommand = Win1251("Импорт остановлен командой после строки № %d");

// The first entry of a check (--check), before the connection's; every
// later entry of the check carries kCheckEntryMark at the end of its first
// line, so that a check's entries read apart from a run's in a shared hour
// file.
inline const std::string kMsgCheckStarted = Win1251("Проверка файла: изменения не сохраняются");
inline const std::string kCheckEntryMark = Win1251(" [проверка]");
// Follows every entry that ends a run before the end of its file, and the
// summary line: the command that continues the run.
inline const std::string kMsgContinueWith = Win1251("; продолжить: %s");
// --commit-every N with N above 1: the group size.
inline const std::string kMsgGroupSize = Win1251("Строки подтверждаются группами по %d");
// --from-line, or --resume in the middle of a file: the first line applied.
inline const std::string kMsgRunBeginsAtLine = Win1251("Импорт начинается со строки № %d");
// --resume, each with the state file: nothing left to do in the input file
// (the file, then the state file); or why the run starts at line 1.
inline const std::string kMsgResumeNothingToDo =
    Win1251("Файл \"%s\" уже импортирован до конца (состояние в \"%s\"): импортировать нечего");
inline const std::string kMsgResumeNoState = Win1251("Состояния импорта нет (\"%s\"): импорт начинается со строки № 1");
inline const std::string kMsgResumeOtherFile = Win1251(
    "Состояние импорта (\"%s\") относится к другому файлу или другой базе данных: импорт начинается со "
    "строки № 1");
// The state file, and why it could not be read.
inline const std::string kMsgResumeUnreadable =
    Win1251("Состояние импорта (\"%s\") не прочитано (%s): импорт начинается со строки № 1");
// A run without --resume, --from-line or --commit-every over a state file
// that earlier runs kept: the state file and the system's reason when it
// cannot be kept up to date.
inline const std::string kMsgStateNotKept = Win1251("Не удалось обновить состояние импорта (\"%s\"): %s");
// --max-rejected: the limit, and the line after which the run stopped.
inline const std::string kMsgRejectLimitReached =
    Win1251("ERROR:Достигнут предел отклоненных строк (--max-rejected %d): импорт прерван после строки № %d");
// --metrics-file: the file, and the system's reason.
inline const std::string kMsgMetricsUnwritable = Win1251("Не удалось записать показатели запуска в файл \"%s\": %s");

// One run per import number: the lock file beside the executable
// (ImportLockFileName).
// The import number, the lock file, and kMsgLockHolder or nothing.
inline const std::string kMsgImportLocked = Win1251(
    "ERROR:Импорт %d уже выполняется другим процессом (файл блокировки \"%s\"%s): этот запуск "
    "завершен, ничего не изменив");
inline const std::string kMsgLockHolder = Win1251(", процесс %d");
// The import number, the lock file, the system's reason.
inline const std::string kMsgLockUnavailable = Win1251(
    "Не удалось взять блокировку импорта %d (файл \"%s\": %s): импорт выполняется без защиты от "
    "второго запуска");
// One run per import number wherever it starts: the lock of the import's
// row of tbExport in the database (DatabaseLock). The import number twice,
// and who holds the lock (kMsgDatabaseLockHolder) or nothing.
inline const std::string kMsgImportLockedInDatabase = Win1251(
    "ERROR:Импорт %d уже выполняется в другом месте (блокировка строки tbExport с ExportID=%d в базе "
    "данных%s): этот запуск завершен, ничего не изменив");
// The holder's transaction, then what the server tells of its attachment
// after ": ", each part as below, separated by ", ".
inline const std::string kMsgDatabaseLockHolder = Win1251(", ее держит транзакция %d");
inline const std::string kMsgLockHolderAttachment = Win1251("подключение %s");
inline const std::string kMsgLockHolderAddress = Win1251("адрес %s");
inline const std::string kMsgLockHolderHost = Win1251("компьютер %s");
inline const std::string kMsgLockHolderProcess = Win1251("процесс %s");
inline const std::string kMsgLockHolderProgram = "\"%s\"";
inline const std::string kMsgLockHolderUser = Win1251("пользователь %s");
inline const std::string kMsgLockHolderSince = Win1251("подключено %s");
// The import number twice, the server's reason.
inline const std::string kMsgDatabaseLockUnavailable = Win1251(
    "Не удалось взять блокировку импорта %d в базе данных (строка tbExport с ExportID=%d: %s): импорт "
    "выполняется без защиты от второго запуска с другого компьютера или из другого каталога");
// The last line on standard error of a run that ends with exit code 1 or 4:
// lines taken, imported and rejected; then import.log when lines were
// rejected; then the event log's hour files that the run wrote, each as
// kMsgSummaryLogFile, separated by ", " (or kMsgSummaryNoLogFile).
inline const std::string kMsgRunSummary = Win1251("Итог: взято строк %d, импортировано %d, отклонено %d");
inline const std::string kMsgSummaryRejectedLines = Win1251("; отклоненные строки в \"%s\"");
inline const std::string kMsgSummaryLogFiles = Win1251("; причины в журнале событий %s");
inline const std::string kMsgSummaryLogFile = "\"%s\"";
inline const std::string kMsgSummaryNoLogFile = Win1251("; журнал событий в файл не записан");
// Followed directly by the system's text for the error.
inline const std::string kMsgTrayIconCreateFailed = "TrayIcon Shell_NotifyIcon(Create): ";
inline const std::string kCaptionStop = Win1251("Остановить");
inline const std::string kCaptionUnload = Win1251("Выгрузить");

}  // namespace utimport
