// Messages of the record importers, in Windows-1251.
#pragma once

#include <string>

#include "platform/Cp1251.h"

inline const std::string kMsgImportNotAvailable =
    Win1251("Импорт %d в этой версии программы не поддерживается");
