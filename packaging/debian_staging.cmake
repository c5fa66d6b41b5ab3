# Run by CPack after it has installed the build into its staging directory and before it makes
# the package from it (CPACK_PRE_BUILD_SCRIPTS, set in debian.cmake): adds the copyright file and
# the changelog and lintian's overrides, compresses the changelog and the manual page with
# gzip -9n, and takes out of the program the sections that a stripped program does not need, as
# Debian's dh_strip does.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
find_program(gzip gzip REQUIRED)

file(MAKE_DIRECTORY "${doc}")
file(COPY "${CPACK_SREDNIA_COPYRIGHT}" "${CPACK_SREDNIA_CHANGELOG}" DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND "${gzip}" -9nf "${doc}/changelog" "${root}/${CPACK_SREDNIA_MANUAL}"
                COMMAND_ERROR_IS_FATAL ANY)

set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
configure_file("${CPACK_SREDNIA_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}" COPYONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

if(CPACK_SREDNIA_STRIP)
  execute_process(COMMAND "${CPACK_SREDNIA_STRIP}" --remove-section=.comment --remove-section=.note
                          "${root}/${CPACK_SREDNIA_PROGRAM}" COMMAND_ERROR_IS_FATAL ANY)
endif()
