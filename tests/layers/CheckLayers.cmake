# Checks the direction of the layers on the sources: nothing below the hosts
# (app/, winapp/, cli/) includes a host, Qt or the Windows API (the platform
# layer alone speaks to the system); nothing below the window model (window/)
# includes it, and it sits above the operation table, which sits above the
# operations (the database care among them); and the operations reach the
# session's statement objects only through its query helpers
# (Session::queryExists, queryInteger, execute, ScopedQuery), never as members.
#   cmake -DSOURCE_DIR=<repository> -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.20)

set(failures "")

function(check_sources folders regex what)
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" hits REGEX "${regex}")
      # A ';' in a line splits it into list items: the empty rests are skipped.
      foreach(hit IN LISTS hits)
        if(hit STREQUAL "")
          continue()
        endif()
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        string(STRIP "${hit}" hit)
        list(APPEND failures "${name}: ${what}: ${hit}")
      endforeach()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(below_hosts "db;session;catalog;clearing;removals;refdb;operations;care;window")
check_sources("${below_hosts}" "#include [<\"](app/|winapp/|cli/|Q[A-Za-z]+)" "includes a host")
check_sources("${below_hosts}" "#include [<\"]([Ww]indows|windowsx|commctrl|shellapi)\\.h" "includes the Windows API")
check_sources("db;session;catalog;clearing;removals;refdb;operations;care" "#include \"window/" "includes the window model")
check_sources("db" "#include \"(session|catalog|clearing|removals|refdb|operations|care)/" "includes an upper layer")
check_sources("platform" "#include \"(db|session|catalog|clearing|removals|refdb|operations|care|window|app|winapp|cli)/"
              "includes an upper layer")
check_sources("session;catalog" "#include \"(clearing|removals|refdb|operations|care)/" "includes an operation")
check_sources("care" "#include \"(clearing|removals|refdb|operations)/" "includes an operation")
check_sources("clearing;removals" "#include \"operations/" "includes the operation table")
check_sources("catalog" "#include \"session/" "includes the session")
check_sources("clearing;removals" "(\\.|->)(QRY_GERAL[23]?)[^A-Za-z0-9_]" "uses a statement member")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Layers crossed:\n${text}")
endif()
message(STATUS "Layers point one way")
