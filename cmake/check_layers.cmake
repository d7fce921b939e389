# Holds the layers: data/, forms/, files/, the protocol and engine of link/, the trace library and
# the journal include no Qt header, and no folder includes one above it (data < forms, files <
# link < trace, journal < ui, cli < app; sim over the core and the traces). The link takes what
# it needs of the files (the port names, the trace file) from the programs' entries, so it
# includes nothing from files/. Only the journal names SQLite.
# Run as cmake -DSOURCE_DIR=<root> -P check_layers.cmake; fails with every offending line.
cmake_minimum_required(VERSION 3.25)
set(allowed_data "data")
set(allowed_forms "data;forms")
set(allowed_files "data;files")
set(allowed_link "data;link")
set(allowed_trace "data;link;trace")
set(allowed_journal "data;files;link;journal")
set(allowed_ui "data;forms;files;link;journal;ui")
set(allowed_cli "data;forms;files;link;trace;journal;cli")
set(allowed_sim "data;forms;files;link;trace;sim")
set(allowed_app "data;forms;files;link;journal;ui;app")
# The Qt line of link/, the one file there that may name Qt.
set(qt_allowed "link/qt_serial_backend.cpp;link/qt_serial_backend.h")

set(failures "")
foreach(folder data forms files link trace journal ui cli sim app)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(folder MATCHES "^(data|forms|files|link|trace|journal)$" AND NOT source IN_LIST qt_allowed
         AND line MATCHES "#[ \t]*include[ \t]*<(Q|qt)")
        list(APPEND failures "${source}: a Qt header in the core: ${line}")
      endif()
      if(NOT folder STREQUAL "journal" AND line MATCHES "#[ \t]*include[ \t]*<sqlite3")
        list(APPEND failures "${source}: SQLite outside journal/: ${line}")
      endif()
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
        set(target "${CMAKE_MATCH_1}")
        if(target MATCHES "^(data|forms|files|link|trace|journal|ui|cli|sim|app)$" AND NOT target IN_LIST allowed_${folder})
          list(APPEND failures "${source}: ${folder}/ may not include ${target}/: ${line}")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Layers broken:\n${text}")
endif()
