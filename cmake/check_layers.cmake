# Holds the layers of cmake/layers.cmake: no folder includes one it may not, the Qt-free folders
# include no Qt header (but the Qt line of link/), and only the journal names SQLite.
# Run as cmake -DSOURCE_DIR=<root> -P check_layers.cmake; fails with every offending line.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

set(failures "")
foreach(folder IN LISTS layer_folders)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(folder IN_LIST qt_free_folders AND NOT source IN_LIST qt_allowed
         AND line MATCHES "#[ \t]*include[ \t]*<(Q|qt)")
        list(APPEND failures "${source}: a Qt header in a folder without Qt: ${line}")
      endif()
      if(NOT folder STREQUAL "journal" AND line MATCHES "#[ \t]*include[ \t]*<sqlite3")
        list(APPEND failures "${source}: SQLite outside journal/: ${line}")
      endif()
      if(line MATCHES "#[ \t]*include[ \t]*\"([a-z]+)/")
        set(target "${CMAKE_MATCH_1}")
        if(target IN_LIST layer_folders AND NOT target IN_LIST allowed_${folder})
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
