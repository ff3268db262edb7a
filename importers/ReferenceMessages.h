// Messages of the readers of reference values, in Windows-1251.
#pragma once

#include <string>

#include "text/Cp1251.h"

namespace utimport {

// Follows the error of reading an option of DBOptions: the option's name.
inline const std::string kMsgOptionUnreadable =
    Win1251(" (параметр %s в таблице DBOptions: нужна строка с целым числом в DefaultValue)");

}  // namespace utimport
