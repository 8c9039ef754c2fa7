# Cross-compiling for 64-bit Windows with Debian's mingw-w64 toolchain, in its posix threading
# flavour (std::thread and std::mutex need it). Libraries and packages are looked up only in the
# mingw-w64 tree and in the prefixes given in DDT_WINDOWS_PREFIXES; programs only on the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DDT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DDT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DDT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DDT_MINGW_TRIPLE}-windres)

# Kept for try_compile projects, which see only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DDT_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${DDT_MINGW_TRIPLE} ${DDT_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
