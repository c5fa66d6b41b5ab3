# The DOS package, as FreeDOS's package tools take one: a .zip of
#
#   APPINFO/SREDNIA.LSM   what the package is (its Linux Software Map entry)
#   BIN/SREDNIA.COM       the program
#   DOC/SREDNIA/SREDNIA.TXT  its manual, as text
#
# the texts with DOS's line ends (CR LF). `cmake --build --preset dos --target package` makes
# build-dos/srednia.zip; the files' times in it are the release date's. Included by the top-level
# CMakeLists.txt in the DOS build, which has no other package (and no CPack).
set(dos_package ${PROJECT_BINARY_DIR}/package)
configure_file(${PROJECT_SOURCE_DIR}/packaging/dos/SREDNIA.LSM.in
               ${dos_package}/APPINFO/SREDNIA.LSM @ONLY NEWLINE_STYLE DOS)
configure_file(${PROJECT_SOURCE_DIR}/packaging/dos/SREDNIA.TXT.in
               ${dos_package}/DOC/SREDNIA/SREDNIA.TXT @ONLY NEWLINE_STYLE DOS)
set(dos_zip ${PROJECT_BINARY_DIR}/srednia.zip)
add_custom_command(
  OUTPUT ${dos_zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_package}/BIN
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/SREDNIA.COM ${dos_package}/BIN/
  COMMAND ${CMAKE_COMMAND} -E rm -f ${dos_zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${dos_zip} --format=zip
          --mtime=${SREDNIA_RELEASE_DATE} APPINFO/SREDNIA.LSM BIN/SREDNIA.COM
          DOC/SREDNIA/SREDNIA.TXT
  WORKING_DIRECTORY ${dos_package}
  DEPENDS srednia ${dos_package}/APPINFO/SREDNIA.LSM ${dos_package}/DOC/SREDNIA/SREDNIA.TXT
  COMMENT "The DOS package, srednia.zip"
  VERBATIM)
add_custom_target(package DEPENDS ${dos_zip})
