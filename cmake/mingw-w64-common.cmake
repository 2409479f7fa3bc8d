# Shared part of the MinGW-w64 toolchain files; QUELVORA_MINGW_TARGET names the target.
set(CMAKE_SYSTEM_NAME Windows)
if(QUELVORA_MINGW_TARGET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

set(CMAKE_C_COMPILER ${QUELVORA_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELVORA_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELVORA_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUELVORA_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread linked in: the programs start on a bare
# Windows (or wine) with only fbclient.dll beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Tests run through wine when it is installed (Debian's wine64 has no
# /usr/bin/wine64, only the loader under /usr/lib/wine).
if(QUELVORA_MINGW_TARGET MATCHES "^x86_64")
  find_program(QUELVORA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  if(NOT QUELVORA_WINE)
    find_program(QUELVORA_WINE NAMES wine64 wine)
  endif()
else()
  find_program(QUELVORA_WINE NAMES wine)
endif()
if(QUELVORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELVORA_WINE})
endif()
