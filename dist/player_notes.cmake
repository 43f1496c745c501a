# player_notes.cmake -- the notes for players that come with the Windows zip and the page,
# made from the README's "Playing" section (between its "playing" markers), so that they
# say what the README says.
#
# Included: qm_player_notes(text|html OUTPUT) adds the rule that writes OUTPUT.
# As a script:
#   cmake -DREADME=README.md -DFORMAT=text|html -DOUTPUT=FILE [-DTITLE=...] [-DCMARK=cmark]
#         -P player_notes.cmake
# text: plain text (the markup taken out, headings underlined), with TITLE above it;
# html: the section as an HTML fragment, rendered by cmark, for the page to show.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  find_program(QM_CMARK cmark)
  set(QM_PLAYER_NOTES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
  function(qm_player_notes format output)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DFORMAT=${format}
              -DOUTPUT=${output} "-DTITLE=Quillmoor ${PROJECT_VERSION}" -DCMARK=${QM_CMARK}
              -P ${QM_PLAYER_NOTES_SCRIPT}
      DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${QM_PLAYER_NOTES_SCRIPT}
      COMMENT "Writing the player notes ${output}" VERBATIM)
  endfunction()
  return()
endif()
cmake_minimum_required(VERSION 3.20)

file(READ "${README}" text)
string(FIND "${text}" "<!-- playing: begin" begin)
string(FIND "${text}" "<!-- playing: end -->" end)
if(begin LESS 0 OR end LESS begin)
  message(FATAL_ERROR "${README}: no \"<!-- playing: begin\" ... \"<!-- playing: end -->\" section")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${text}" ${begin} ${length} section)
# From the line after the begin marker.
string(FIND "${section}" "\n" eol)
math(EXPR eol "${eol} + 1")
string(SUBSTRING "${section}" ${eol} -1 section)

if(FORMAT STREQUAL "html")
  if(NOT CMARK)
    message(FATAL_ERROR "the page's help needs cmark (apt-get install cmark)")
  endif()
  string(RANDOM LENGTH 12 tag)
  set(scratch "${OUTPUT}.${tag}.md")
  file(WRITE "${scratch}" "${section}")
  # Safe by default: any raw HTML in the section is left out, not passed on.
  execute_process(COMMAND "${CMARK}" --to html "${scratch}" OUTPUT_VARIABLE html
                  RESULT_VARIABLE failed)
  file(REMOVE "${scratch}")
  if(failed)
    message(FATAL_ERROR "cmark could not render the README's Playing section")
  endif()
  file(WRITE "${OUTPUT}" "<!-- Made from the README's Playing section. -->\n${html}")
  return()
endif()

if(NOT FORMAT STREQUAL "text")
  message(FATAL_ERROR "FORMAT is text or html, not \"${FORMAT}\"")
endif()
# Markdown reads as text already: only its marks go. Lines as a list, with ";" (which
# would split the list) kept aside as \x01 meanwhile.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" section "${section}")
string(REPLACE "\n" ";" lines "${section}")
set(out "")
if(TITLE)
  string(LENGTH "${TITLE}" n)
  string(REPEAT "=" ${n} rule)
  set(out "${TITLE}\n${rule}\n\n")
endif()
foreach(line IN LISTS lines)
  string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "\\1" line "${line}")
  string(REGEX REPLACE "`([^`]+)`" "\\1" line "${line}")
  string(REGEX REPLACE "\\[([^]]+)\\]\\((https?:[^)]+)\\)" "\\1 (\\2)" line "${line}")
  string(REGEX REPLACE "\\[([^]]+)\\]\\([^)]+\\)" "\\1" line "${line}")
  string(REGEX REPLACE "\\\\([^a-zA-Z0-9 ])" "\\1" line "${line}")
  if(line MATCHES "^(##+) (.*)$")
    set(heading "${CMAKE_MATCH_2}")
    string(LENGTH "${heading}" n)
    if(CMAKE_MATCH_1 STREQUAL "##")
      string(REPEAT "=" ${n} rule)
    else()
      string(REPEAT "-" ${n} rule)
    endif()
    string(APPEND out "${heading}\n${rule}\n")
  else()
    string(APPEND out "${line}\n")
  endif()
endforeach()
string(REPLACE "${semicolon}" ";" out "${out}")
string(REGEX REPLACE "\n+$" "\n" out "${out}")
file(WRITE "${OUTPUT}" "${out}")
