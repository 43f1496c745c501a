# include_case.cmake -- one include, planted in a tree of its own, against the include rule
#
#   cmake -DCHECK=tools/check_includes.cmake -DTREE=DIR -DFILE=game/stage/x.cpp
#         -DINCLUDE="<SDL.h>" -DEXPECT=refused|allowed -P include_case.cmake
#
# A refused include must stop the check with the file and the include named.
file(REMOVE_RECURSE ${TREE})
file(WRITE ${TREE}/${FILE} "#include ${INCLUDE}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DQM_SOURCE_DIR=${TREE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${TREE})
string(REGEX REPLACE "^game/" "" shown ${FILE})
if(EXPECT STREQUAL "allowed")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FILE}: ${INCLUDE} was refused:\n${out}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${FILE}: ${INCLUDE} crosses a layer, and the check let it through")
else()
  string(FIND "${out}" "${shown}: ${INCLUDE}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${FILE}: ${INCLUDE} was refused without naming it:\n${out}")
  endif()
endif()
