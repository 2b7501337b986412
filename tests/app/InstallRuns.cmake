# cmake -DBUILD_DIR=... -DPREFIX=... -P InstallRuns.cmake
# Installs the build under PREFIX, runs the installed game headless from the filesystem root with
# no content hint, and checks that it loaded the installed content.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/demolab share/demolab/content/materials.json share/demolab/content/packs/pack0.json)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${PREFIX}/${f}")
  endif()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DEMOLAB_CONTENT --unset=DISPLAY --unset=WAYLAND_DISPLAY
          DEMOLAB_PREFS=${PREFIX}/prefs.sqlite ${PREFIX}/bin/demolab --headless --frames 2
  WORKING_DIRECTORY /
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}): ${err}")
endif()
file(REAL_PATH ${PREFIX}/share/demolab/content want)
string(FIND "${err}" "Catalogue from ${want}:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not load ${want}:\n${err}")
endif()
string(FIND "${out}" "\"errors\": 0" clean)
if(clean EQUAL -1)
  message(FATAL_ERROR "the installed run logged errors:\n${err}\n${out}")
endif()
message(STATUS "installed game ran with ${want}")
