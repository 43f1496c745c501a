# site.cmake -- the page as a site, once the program is linked (cmake -P, from
# web/CMakeLists.txt): the gzip copies, the build's id and file list written into
# index.html and sw.js, the manifest and icons, and the zip of the whole folder.
#
#   -DWEB=web/ -DOUT=build-web -DICONS=folder of quillmoor-N.png -DVERSION=1.0.0
#   -DGZIP=gzip -DZIP=dist/quillmoor-VERSION-web.zip
cmake_minimum_required(VERSION 3.20)
foreach(v WEB OUT ICONS VERSION GZIP ZIP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "site.cmake needs -D${v}=")
  endif()
endforeach()

# The files fetched whole, and those fetched as their gzip copy where the browser can.
set(compressed quillmoor.data quillmoor.wasm quillmoor.js)
set(plain TitleBGM.ogg StageBGM.ogg)
execute_process(COMMAND ${GZIP} -9 -k -f -n ${compressed} WORKING_DIRECTORY ${OUT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed in ${OUT}")
endif()
foreach(size 192 512)
  file(COPY_FILE ${ICONS}/quillmoor-${size}.png ${OUT}/icon-${size}.png ONLY_IF_DIFFERENT)
endforeach()
file(COPY_FILE ${WEB}/manifest.webmanifest ${OUT}/manifest.webmanifest ONLY_IF_DIFFERENT)

# Sizes for the page, hashes for the service worker; the id hashes them all with the
# page's own sources, so any change of any file names a new cache.
set(sizes "")
set(workerFiles "")
set(everything "")
foreach(name ${compressed} ${plain} icon-192.png icon-512.png manifest.webmanifest)
  file(SIZE ${OUT}/${name} size)
  file(SHA256 ${OUT}/${name} sha)
  set(gzSize 0)
  set(gzSha "")
  if(name IN_LIST compressed)
    file(SIZE ${OUT}/${name}.gz gzSize)
    file(SHA256 ${OUT}/${name}.gz gzSha)
  endif()
  if(name IN_LIST compressed OR name IN_LIST plain)
    string(APPEND sizes "\"${name}\":[${size},${gzSize}],")
  endif()
  string(APPEND workerFiles "\n  {\"name\":\"${name}\",\"sha\":\"${sha}\",\"gz\":\"${gzSha}\"},")
  string(APPEND everything "${name} ${sha} ${gzSha}\n")
endforeach()
foreach(source index.html sw.js)
  file(SHA256 ${WEB}/${source} sha)
  string(APPEND everything "${source} ${sha}\n")
endforeach()
string(SHA256 id "${VERSION}\n${everything}")
string(SUBSTRING ${id} 0 16 QM_BUILD_ID)
string(REGEX REPLACE ",$" "" sizes "${sizes}")
set(QM_VERSION ${VERSION})
set(QM_BUILD_JSON "{\"version\":\"${VERSION}\",\"id\":\"${QM_BUILD_ID}\",\"files\":{${sizes}}}")
# The help is the README's Playing section, as the build made it beside the page.
file(READ ${OUT}/help.html QM_HELP_HTML)
configure_file(${WEB}/index.html ${OUT}/index.html @ONLY)

file(SHA256 ${OUT}/index.html sha)
set(QM_SW_FILES "[\n  {\"name\":\"index.html\",\"sha\":\"${sha}\",\"gz\":\"\"},${workerFiles}")
string(REGEX REPLACE ",$" "\n]" QM_SW_FILES "${QM_SW_FILES}")
configure_file(${WEB}/sw.js ${OUT}/sw.js @ONLY)
execute_process(COMMAND ${GZIP} -9 -k -f -n index.html WORKING_DIRECTORY ${OUT})

# The zip: one folder that any static host serves as it is.
set(folder quillmoor-${VERSION}-web)
file(REMOVE_RECURSE ${OUT}/${folder})
file(MAKE_DIRECTORY ${OUT}/${folder})
foreach(name index.html sw.js manifest.webmanifest icon-192.png icon-512.png ${plain})
  file(COPY_FILE ${OUT}/${name} ${OUT}/${folder}/${name})
endforeach()
foreach(name ${compressed})
  file(COPY_FILE ${OUT}/${name} ${OUT}/${folder}/${name})
  file(COPY_FILE ${OUT}/${name}.gz ${OUT}/${folder}/${name}.gz)
endforeach()
configure_file(${WEB}/README.txt ${OUT}/${folder}/README.txt @ONLY)
configure_file(${WEB}/../LICENSE ${OUT}/${folder}/LICENSE.txt COPYONLY)
get_filename_component(zipDir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${zipDir})
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${folder}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
