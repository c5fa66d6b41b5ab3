# The dialogue's text for the tests written in another language than C++: taken from
# dialogue_text.h, the one place that defines it, and written into a file of that language.
#
#   srednia_dialogue_text(TEMPLATE OUTPUT)
#
# configures TEMPLATE into OUTPUT with @kTitle1@, @kTitle2@, @kCountPrompt@, @kGradePrompt@,
# @kGradePromptEnd@ and @kMeanLabel@ replaced by their text. The configuration is made anew
# whenever the header changes. Run as a script, it writes one file without a build:
#
#   cmake -DTEMPLATE=tests/support/dialogue_text.js.in -DOUTPUT=dialogue_text.js \
#         -P tests/support/dialogue_text.cmake
set(srednia_dialogue_text_header ${CMAKE_CURRENT_LIST_DIR}/dialogue_text.h)

function(srednia_dialogue_text template output)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${srednia_dialogue_text_header})
  endif()
  file(STRINGS ${srednia_dialogue_text_header} lines
       REGEX "^inline constexpr char k[A-Za-z0-9]+\\[\\] = \".*\";$")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^inline constexpr char (k[A-Za-z0-9]+)\\[\\] = \"(.*)\";$" "\\1;\\2"
                         name_and_text "${line}")
    list(GET name_and_text 0 name)
    list(GET name_and_text 1 text)
    set(${name} "${text}")
  endforeach()
  foreach(name kTitle1 kTitle2 kCountPrompt kGradePrompt kGradePromptEnd kMeanLabel)
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${srednia_dialogue_text_header} defines no ${name}")
    endif()
  endforeach()
  configure_file(${template} ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  srednia_dialogue_text("${TEMPLATE}" "${OUTPUT}")
endif()
