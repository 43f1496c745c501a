# check_includes.cmake -- every include stays within its layer, both ways
#
#   cmake -DQM_SOURCE_DIR=TREE -P check_includes.cmake
#
# Every build runs it before it compiles anything, and stops at a crossing, naming it.
#
#   core/           the C++ library and core/ only
#   platform/*.h    the interfaces: the C++ library, core/ and each other
#   the game        the C++ library, core/ and the platform's interfaces (platform/NAME.h,
#                   never platform/shared/..., a backend such as platform/sdl/... nor a
#                   system library); within the game the includes run one way:
#                     shell/            everything of the game
#                     title/            stage/ (the title starts stage 1) and the scene header
#                     render/           stage/ (it draws what the stage placed) and the scene
#                                       header
#                     overlay/          stage/ (the screens show what the stage holds) and the
#                                       scene header, which declares the one call of the scenes
#                     stage/            the scene header; only the stage frame calls the drawing
#                     assets/, audio/   each other
#                   and every folder may stop the game with shell/fatal.h and name its
#                   version with shell/version.h; game.h, what a program calls of the game,
#                   is defined by shell/ and assets/
#   platform/NAME/  the backends: their system libraries, core/ and platform/, no game header
#   program/        the programs: what the backends need, and of the game game/game.h only
#   builder/        the content builder: core/ and itself

cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)

set(std_headers
  algorithm any array atomic bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath complex condition_variable csetjmp csignal cstdarg cstddef cstdint
  cstdio cstdlib cstring ctime cwchar cwctype deque exception filesystem forward_list
  fstream functional initializer_list iomanip ios iosfwd iostream istream iterator limits
  list locale map memory mutex new numeric optional ostream queue random ratio regex
  set shared_mutex sstream stack stdexcept streambuf string string_view system_error
  thread tuple type_traits typeinfo unordered_map unordered_set utility valarray variant
  vector)
# Beside the library, the core uses libpng for PNG files, and SSE2
# where the compiler offers it.
set(core_extra emmintrin.h png.h)

# The one call from the stage to the drawing: the stage frame draws its frame.
set(exceptions "stage/stage_frame.cpp:render/draw_stage.h")
set(failures "")

# angle_ok "*": any system header.
function(check_folder folder quoted_ok angle_ok)
  file(GLOB files ${QM_SOURCE_DIR}/${folder}/*.cpp ${QM_SOURCE_DIR}/${folder}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH rel ${QM_SOURCE_DIR}/game ${f})
    if(rel MATCHES "^\\.\\.")
      file(RELATIVE_PATH rel ${QM_SOURCE_DIR} ${f})
    endif()
    foreach(line ${lines})
      if(line MATCHES "<([^>]+)>")
        list(FIND angle_ok "${CMAKE_MATCH_1}" at)
        if(at LESS 0 AND NOT angle_ok STREQUAL "*")
          list(APPEND failures "${rel}: <${CMAKE_MATCH_1}>")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(included "${CMAKE_MATCH_1}")
        if(NOT included MATCHES "${quoted_ok}" AND NOT "${rel}:${included}" IN_LIST exceptions)
          list(APPEND failures "${rel}: \"${included}\"")
        endif()
      endif()
    endforeach()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

set(name "[a-z_0-9]+")
set(base "core/${name}|platform/${name}|shell/fatal|shell/version")
check_folder(core "^core/${name}\\.h$" "${std_headers};${core_extra}")
check_folder(platform "^(core|platform)/${name}\\.h$" "${std_headers}")
check_folder(game "^$" "${std_headers}")
check_folder(game/shell "^(${base}|game|(shell|assets|audio|title|stage|render|overlay)/${name})\\.h$"
             "${std_headers}")
check_folder(game/title "^(${base}|shell/scene|(assets|audio|stage|title)/${name})\\.h$"
             "${std_headers}")
check_folder(game/render "^(${base}|shell/scene|(assets|audio|stage|render)/${name})\\.h$"
             "${std_headers}")
check_folder(game/overlay "^(${base}|shell/scene|(assets|audio|stage|overlay)/${name})\\.h$"
             "${std_headers}")
check_folder(game/stage "^(${base}|shell/scene|(assets|audio|stage)/${name})\\.h$" "${std_headers}")
check_folder(game/assets "^(${base}|game|(assets|audio)/${name})\\.h$" "${std_headers}")
check_folder(game/audio "^(${base}|(assets|audio)/${name})\\.h$" "${std_headers}")
file(GLOB backends LIST_DIRECTORIES true ${QM_SOURCE_DIR}/platform/*)
foreach(dir ${backends})
  if(IS_DIRECTORY ${dir})
    file(RELATIVE_PATH backend ${QM_SOURCE_DIR} ${dir})
    check_folder(${backend} "^(core|platform)/[a-z_0-9/]+\\.h$" "*")
  endif()
endforeach()
check_folder(program "^((core|platform)/[a-z_0-9/]+|game/game)\\.h$" "*")
check_folder(builder "^(core|builder)/[a-z_0-9/]+\\.h$" "*")

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes that cross a layer:\n  ${text}")
endif()
