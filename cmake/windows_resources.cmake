# Gives a Windows executable the program's icon and a version record in Russian (description,
# product, company, copyright), as Explorer shows them.
function(taxi_windows_resources target description)
  set(TAXI_RC_NAME "${target}")
  set(TAXI_RC_DESCRIPTION "${description}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${rc}" @ONLY)
  # The resource compiler takes the icon by name: rebuild the resources when it changes.
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${TAXIPROG_ICON_ICO}")
  target_sources(${target} PRIVATE "${rc}")
  add_dependencies(${target} taxiprog_icons)
endfunction()
