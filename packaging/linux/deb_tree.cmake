# CPack runs this in the Debian package's tree before packing it: the man pages and the changelog
# compressed (gzip -9n: no name, no time stamp), and the copyright file in the documentation
# folder, as Debian's policy has them.
set(tree "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
find_program(gzip gzip REQUIRED)

file(GLOB pages "${tree}/${CPACK_TAXIPROG_MANDIR}/man*/*.[0-9]")
set(doc "${tree}/${CPACK_TAXIPROG_DOCDIR}")
file(MAKE_DIRECTORY "${doc}")
file(COPY ${CPACK_TAXIPROG_DOC_FILES} DESTINATION "${doc}")
file(COPY "${CPACK_TAXIPROG_CHANGELOG}" DESTINATION "${doc}")
foreach(file IN LISTS pages ITEMS "${doc}/changelog")
  execute_process(COMMAND "${gzip}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
