# Gives a Windows executable the program's icon, a version record in Russian (description,
# product, company, copyright), as Explorer shows them, and its manifest
# (packaging/windows/program.manifest.in). COMMON_CONTROLS: the program shows windows of the
# system's own (the file dialogs), which take the look of the system's version 6 controls only
# when the manifest asks for them.
function(taxi_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 TAXI_RC "COMMON_CONTROLS" "" "")
  set(TAXI_RC_NAME "${target}")
  set(TAXI_RC_DESCRIPTION "${description}")
  if(TAXI_RC_COMMON_CONTROLS)
    set(TAXI_MANIFEST_NOTE "It shows the file dialogs of the system, in the look of its common controls 6.")
    string(CONCAT TAXI_MANIFEST_DEPENDENCIES
      "  <dependency>\n"
      "    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"\n"
      "                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
      "    </dependentAssembly>\n"
      "  </dependency>\n")
  else()
    set(TAXI_MANIFEST_NOTE "It shows no windows, so it needs none of the system's controls.")
    set(TAXI_MANIFEST_DEPENDENCIES "")
  endif()
  set(manifest "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in" "${manifest}" @ONLY)
  # Visual Studio's linker makes a manifest of its own and merges a .manifest source into it; with
  # MinGW the resources carry it (resource 1 of type 24, RT_MANIFEST, which Windows reads at start).
  if(MSVC)
    set(TAXI_RC_MANIFEST "")
    target_sources(${target} PRIVATE "${manifest}")
  else()
    set(TAXI_RC_MANIFEST "1 24 \"${manifest}\"")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${rc}" @ONLY)
  # The resource compiler takes the icon and the manifest by name: rebuild the resources when
  # either changes.
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${TAXIPROG_ICON_ICO};${manifest}")
  target_sources(${target} PRIVATE "${rc}")
  add_dependencies(${target} taxiprog_icons)
endfunction()
