# SQLite 3, the workshop journal's file. A Linux build takes the distribution's libsqlite3
# (libsqlite3-dev; the Debian package then depends on libsqlite3-0 through dpkg-shlibdeps). A
# cross build for Windows takes the static library that scripts/windows-sqlite builds once from
# Debian's source of that same version and keeps in ~/.cache/taxiprog; it is run from here, so
# the mingw preset and scripts/windows need nothing more. Any other build finds SQLite as CMake
# finds packages.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  if(NOT TAXIPROG_SQLITE_PREFIX OR NOT EXISTS "${TAXIPROG_SQLITE_PREFIX}/lib/libsqlite3.a")
    message(STATUS "SQLite for Windows: scripts/windows-sqlite")
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/windows-sqlite"
                    OUTPUT_VARIABLE sqlite_prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE sqlite_result)
    if(NOT sqlite_result EQUAL 0 OR NOT EXISTS "${sqlite_prefix}/lib/libsqlite3.a")
      message(FATAL_ERROR "scripts/windows-sqlite did not make SQLite for Windows")
    endif()
    set(TAXIPROG_SQLITE_PREFIX "${sqlite_prefix}" CACHE PATH "SQLite for Windows, made by scripts/windows-sqlite" FORCE)
  endif()
  add_library(SQLite::SQLite3 STATIC IMPORTED)
  set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION "${TAXIPROG_SQLITE_PREFIX}/lib/libsqlite3.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TAXIPROG_SQLITE_PREFIX}/include")
else()
  find_package(SQLite3 3.31 REQUIRED)
endif()
