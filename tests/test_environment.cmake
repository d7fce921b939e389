# Read by CTest before any test of this build runs: the programs the tests start record their
# exchanges in a journal of the build's own, never in the journal of the user who runs the tests.
# A test that looks at a journal names its own file.
if(NOT DEFINED ENV{TAXIPROG_JOURNAL})
  set(ENV{TAXIPROG_JOURNAL} "${CMAKE_CURRENT_LIST_DIR}/tests-journal.sqlite")
endif()
