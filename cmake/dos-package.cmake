# The DOS package, as FreeDOS's package tools take one: a .zip of
#
#   APPINFO/SREDNIA.LSM          what the package is (its Linux Software Map entry)
#   BIN/SREDNIA.COM              the program
#   DOC/SREDNIA/SREDNIA.TXT      its manual, as text
#   DOC/SREDNIA/LICENSE.TXT      its licence
#   SOURCE/SREDNIA/SOURCES.ZIP   its sources: the files git tracks, or those of a source tarball
#
# the texts with DOS's line ends (CR LF). `cmake --build --preset dos --target package` makes
# build-dos/SREDNIA.ZIP, anew each time, with packaging/archive.py (python3): the same bytes
# wherever it is made, every entry with the time SOURCE_DATE_EPOCH gives, or the release date's.
# Included by the top-level CMakeLists.txt in the DOS build, which has no other package (and no
# CPack).
set(dos_texts "${PROJECT_BINARY_DIR}/package-texts")
configure_file("${PROJECT_SOURCE_DIR}/packaging/dos/SREDNIA.LSM.in" "${dos_texts}/SREDNIA.LSM"
               @ONLY NEWLINE_STYLE DOS)
configure_file("${PROJECT_SOURCE_DIR}/packaging/dos/SREDNIA.TXT.in" "${dos_texts}/SREDNIA.TXT"
               @ONLY NEWLINE_STYLE DOS)
configure_file("${PROJECT_SOURCE_DIR}/LICENSE" "${dos_texts}/LICENSE.TXT" @ONLY NEWLINE_STYLE DOS)

find_program(SREDNIA_PYTHON python3 DOC "python3, which makes the DOS package's .zip files")
set(dos_package "${PROJECT_BINARY_DIR}/package")
set(archive "${PROJECT_SOURCE_DIR}/packaging/archive.py")
if(SREDNIA_PYTHON)
  set(make_zip "${SREDNIA_PYTHON}" "${archive}" zip --default-time "${SREDNIA_RELEASE_DATE}")
  add_custom_target(package
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${dos_package}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${dos_package}/APPINFO" "${dos_package}/BIN"
            "${dos_package}/DOC/SREDNIA" "${dos_package}/SOURCE/SREDNIA"
    COMMAND "${CMAKE_COMMAND}" -E copy "${dos_texts}/SREDNIA.LSM" "${dos_package}/APPINFO/"
    COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_BINARY_DIR}/SREDNIA.COM" "${dos_package}/BIN/"
    COMMAND "${CMAKE_COMMAND}" -E copy "${dos_texts}/SREDNIA.TXT" "${dos_texts}/LICENSE.TXT"
            "${dos_package}/DOC/SREDNIA/"
    COMMAND ${make_zip} "${dos_package}/SOURCE/SREDNIA/SOURCES.ZIP" "${PROJECT_SOURCE_DIR}"
            --sources
    COMMAND ${make_zip} "${PROJECT_BINARY_DIR}/SREDNIA.ZIP" "${dos_package}"
    DEPENDS srednia
    COMMENT "The DOS package, SREDNIA.ZIP"
    VERBATIM)
else()
  add_custom_target(package
    COMMAND "${CMAKE_COMMAND}" -E echo "The DOS package is made by python3, which was not found"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
endif()
