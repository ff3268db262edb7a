# 32-bit Windows (utimport.exe for the 32-bit client libraries that such
# installations have). See mingw-w64.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(UT_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
