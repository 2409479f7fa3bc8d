# The Firebird client library and its header, as the target Firebird::fbclient.
#
#   Linux            libfbclient and /usr/include/ibase.h (Debian's firebird-dev)
#   Windows, MSVC    the client kit's fbclient_ms.lib and include folder
#   Windows, MinGW   the kit's fbclient.lib, or fbclient.dll itself
#   MinGW cross      without a kit: ibase.h copied from the build machine (the
#                    header is the same on every platform) and an import
#                    library made from cmake/fbclient.def with dlltool
#
# A kit elsewhere is found through CMAKE_PREFIX_PATH or by setting
# FIREBIRD_INCLUDE_DIR and FIREBIRD_CLIENT_LIBRARY.

find_path(FIREBIRD_INCLUDE_DIR ibase.h)
find_library(FIREBIRD_CLIENT_LIBRARY NAMES fbclient fbclient_ms)

if(MINGW AND CMAKE_CROSSCOMPILING AND (NOT FIREBIRD_INCLUDE_DIR OR NOT FIREBIRD_CLIENT_LIBRARY))
  set(QUELVORA_FIREBIRD_HOST_HEADER /usr/include/ibase.h CACHE FILEPATH
      "ibase.h of the build machine, used by a cross build without a Windows client kit")
  if(NOT EXISTS ${QUELVORA_FIREBIRD_HOST_HEADER})
    message(FATAL_ERROR "No Firebird client kit for Windows and no ${QUELVORA_FIREBIRD_HOST_HEADER} (firebird-dev)")
  endif()
  # Only ibase.h is copied: the build machine's include folder itself holds
  # C library headers that must not mix with MinGW's.
  set(client_dir ${CMAKE_BINARY_DIR}/firebird-client)
  file(COPY ${QUELVORA_FIREBIRD_HOST_HEADER} DESTINATION ${client_dir}/include)
  set(FIREBIRD_INCLUDE_DIR ${client_dir}/include CACHE PATH "Folder of ibase.h" FORCE)

  if(CMAKE_DLLTOOL)
    set(QUELVORA_DLLTOOL ${CMAKE_DLLTOOL})
  else()
    get_filename_component(compiler_name ${CMAKE_CXX_COMPILER} NAME)
    string(REGEX REPLACE "g\\+\\+.*$" "" tool_prefix ${compiler_name})
    find_program(QUELVORA_DLLTOOL NAMES ${tool_prefix}dlltool dlltool REQUIRED)
  endif()
  # 64-bit Windows has one calling convention and undecorated names; the
  # 32-bit client's __stdcall functions are imported by their bare names
  # (--kill-at) from the decorated ones the compiler asks for.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/fbclient.def definitions)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    string(REGEX REPLACE "@[0-9]+" "" definitions "${definitions}")
    set(kill_at)
  else()
    set(kill_at --kill-at)
  endif()
  file(WRITE ${client_dir}/fbclient.def "${definitions}")
  execute_process(
    COMMAND ${QUELVORA_DLLTOOL} ${kill_at} --input-def ${client_dir}/fbclient.def --dllname fbclient.dll
            --output-lib ${client_dir}/libfbclient.a
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dlltool could not make the fbclient import library")
  endif()
  set(FIREBIRD_CLIENT_LIBRARY ${client_dir}/libfbclient.a CACHE FILEPATH "Firebird client library" FORCE)
endif()
# No real client to run with: the database-free tests get a stand-in DLL.
set(QUELVORA_FBCLIENT_FROM_DEF FALSE)
if(FIREBIRD_CLIENT_LIBRARY STREQUAL "${CMAKE_BINARY_DIR}/firebird-client/libfbclient.a")
  set(QUELVORA_FBCLIENT_FROM_DEF TRUE)
endif()

if(NOT FIREBIRD_INCLUDE_DIR OR NOT FIREBIRD_CLIENT_LIBRARY)
  message(FATAL_ERROR "Firebird client not found (ibase.h: ${FIREBIRD_INCLUDE_DIR}, "
                      "library: ${FIREBIRD_CLIENT_LIBRARY}); install firebird-dev, or on Windows point "
                      "CMAKE_PREFIX_PATH at the client kit")
endif()

add_library(Firebird::fbclient UNKNOWN IMPORTED)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})
