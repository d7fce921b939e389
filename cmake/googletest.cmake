# GoogleTest for the tests: the installed package, or, when TAXIPROG_GTEST_SOURCE_DIR names
# GoogleTest's sources (Debian's /usr/src/googletest), built here for the target. A cross build
# needs the latter: the installed libraries are the build machine's.
set(TAXIPROG_GTEST_SOURCE_DIR "" CACHE PATH "Build GoogleTest from these sources instead of using the installed one")

if(TAXIPROG_GTEST_SOURCE_DIR)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Its own warning flags, not ours: GoogleTest's sources are not held to our -Werror.
  get_directory_property(taxi_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${TAXIPROG_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${taxi_saved_options}")
  # Its targets come with the names GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main.
else()
  find_package(GTest REQUIRED)
endif()
