# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686-posix),
# where the Firebird client's handles are pointers and its functions __stdcall.
set(QUELVORA_MINGW_TARGET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
