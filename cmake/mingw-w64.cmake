# Cross-compiling for Windows with Debian's MinGW-w64 toolchain. Included by
# the toolchain file of each target after it has set UT_MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR. The posix thread model is the one whose runtime
# has std::mutex and std::this_thread, which the program uses.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${UT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${UT_MINGW_TRIPLET}-windres)

# Headers and libraries come from the toolchain's own tree only; programs
# (the compilers and tools) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${UT_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
