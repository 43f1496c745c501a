# check_includes.cmake -- every include of the core and the game stays within its layer
#
#   core/                          the C++ library and core/ only
#   shell/ assets/ audio/ title/   the C++ library, core/, the game's folders and the
#   stage/ render/ overlay/        platform's interface headers (platform/NAME.h), never
#                                  a backend (platform/sdl/...) or a system library

set(std_headers
  algorithm any array atomic bitset cassert cctype cerrno cfloat charconv chrono cinttypes
  climits clocale cmath complex condition_variable csetjmp csignal cstdarg cstddef cstdint
  cstdio cstdlib cstring ctime cwchar cwctype deque exception filesystem forward_list
  fstream functional initializer_list iomanip ios iosfwd iostream istream iterator limits
  list locale map memory mutex new numeric optional ostream queue random ratio regex
  set shared_mutex sstream stack stdexcept streambuf string string_view system_error
  thread tuple type_traits typeinfo unordered_map unordered_set utility valarray variant
  vector)
# Beside the library, the core compiles in stb's header-only picture code, and SSE2
# where the compiler offers it.
set(core_extra emmintrin.h stb_image.h stb_image_write.h)

set(game_folders shell assets audio title stage render overlay)
set(failures "")

function(check_folder folder quoted_ok angle_ok)
  file(GLOB files ${QM_SOURCE_DIR}/${folder}/*.cpp ${QM_SOURCE_DIR}/${folder}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    file(RELATIVE_PATH rel ${QM_SOURCE_DIR} ${f})
    foreach(line ${lines})
      if(line MATCHES "<([^>]+)>")
        list(FIND angle_ok "${CMAKE_MATCH_1}" at)
        if(at LESS 0)
          list(APPEND failures "${rel}: <${CMAKE_MATCH_1}>")
        endif()
      elseif(line MATCHES "\"([^\"]+)\"")
        set(included "${CMAKE_MATCH_1}")
        if(NOT included MATCHES "${quoted_ok}")
          list(APPEND failures "${rel}: \"${included}\"")
        endif()
      endif()
    endforeach()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

check_folder(core "^core/[a-z_]+\\.h$" "${std_headers};${core_extra}")
foreach(folder ${game_folders})
  check_folder(${folder}
    "^((core|shell|assets|audio|title|stage|render|overlay)/[a-z_]+|platform/[a-z_]+)\\.h$"
    "${std_headers}")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes that cross a layer:\n  ${text}")
endif()
