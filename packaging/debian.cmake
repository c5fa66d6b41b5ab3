# What a Debian package holds beyond what `cmake --install` installs: the copyright file and the
# changelog in /usr/share/doc/srednia, the changelog and the manual page compressed as Debian
# wants them (gzip -9n: the most compression, and no name or time stamp inside), lintian's
# overrides, and the program stripped of the sections that Debian's strip removes. CPack adds them
# in its staging directory (debian_staging.cmake), so that a plain install stays the program and
# its manual page. Included from the top CMakeLists.txt before CPack, after the package contact.

# The changelog's date, in the form Debian's changelogs have (RFC 2822), from the release date
# (YYYY-MM-DD); the day of the week by Sakamoto's method.
if(NOT SREDNIA_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "SREDNIA_RELEASE_DATE is not YYYY-MM-DD: ${SREDNIA_RELEASE_DATE}")
endif()
set(year ${CMAKE_MATCH_1})
set(month_text ${CMAKE_MATCH_2})
set(day_text ${CMAKE_MATCH_3})
string(REGEX REPLACE "^0" "" month ${month_text})
string(REGEX REPLACE "^0" "" day ${day_text})
set(year_from_march ${year})
if(month LESS 3)
  math(EXPR year_from_march "${year} - 1")
endif()
math(EXPR month_index "${month} - 1")
set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
list(GET month_offsets ${month_index} month_offset)
set(y ${year_from_march})
math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_offset} + ${day}) % 7")
set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET weekday_names ${weekday} weekday_name)
list(GET month_names ${month_index} month_name)
set(SREDNIA_RELEASE_DATE_RFC2822
    "${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000")

configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
               @ONLY)
set(CPACK_SREDNIA_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_SREDNIA_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog)
set(CPACK_SREDNIA_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)
set(CPACK_SREDNIA_MANUAL ${CMAKE_INSTALL_MANDIR}/man1/srednia.1)
set(CPACK_SREDNIA_PROGRAM ${CMAKE_INSTALL_BINDIR}/srednia)
set(CPACK_SREDNIA_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_staging.cmake)
