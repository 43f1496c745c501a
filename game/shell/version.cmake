# version.cmake -- writes the game's version and the git commit being built into a source
# file, at every build but only when they changed, so a build of the same commit compiles
# nothing again.
#
#   cmake -DVERSION=1.0.0 -DSOURCE_DIR=... -DOUTPUT=.../version.cpp -P version.cmake
cmake_minimum_required(VERSION 3.20)
set(commit "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(commit "")
  else()
    # Tracked files only: build folders and scratch files are no change to the game.
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain
                            --untracked-files=no
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      string(APPEND commit ", with local changes")
    endif()
  endif()
endif()
set(text "// Written by game/shell/version.cmake at build time.
#include \"shell/version.h\"

const char kGameVersion[] = \"${VERSION}\";
const char kGameCommit[] = \"${commit}\";
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
