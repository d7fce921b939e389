# nlohmann-json, the JSON of taxiprog-cli: Debian's nlohmann-json3-dev, header-only.
# A native build takes the installed package. A cross build must not see the build machine's
# /usr/include, whose C library headers are not the target's: the one folder nlohmann/ is
# copied into an include folder of the build's own, which holds nothing else.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3.10 REQUIRED)
  add_library(taxi_json INTERFACE)
  target_link_libraries(taxi_json INTERFACE nlohmann_json::nlohmann_json)
  return()
endif()

find_path(TAXI_NLOHMANN_JSON_ROOT nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TAXI_NLOHMANN_JSON_ROOT)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps)")
endif()
set(taxi_json_include ${CMAKE_BINARY_DIR}/third_party/nlohmann-json/include)
file(REMOVE_RECURSE ${taxi_json_include})
file(COPY ${TAXI_NLOHMANN_JSON_ROOT}/nlohmann DESTINATION ${taxi_json_include})
add_library(taxi_json INTERFACE)
target_include_directories(taxi_json SYSTEM INTERFACE ${taxi_json_include})
