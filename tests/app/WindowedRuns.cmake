# cmake -DDEMOLAB=... -DXVFB_RUN=... -DWORK=... -DSCENARIO=... -P WindowedRuns.cmake
# A scenario in a window runs on the headless clock: its report matches a headless run's, its
# screenshot steps write the frame at the size asked for, and without --window the window fits a
# desktop smaller than its default size.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run_game out_report)
  execute_process(COMMAND ${ARGN} --prefs ${WORK}/prefs.sqlite --report ${WORK}/${out_report}
                  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${err}")
  endif()
  file(READ ${WORK}/${out_report} json)
  set(report "${json}" PARENT_SCOPE)
endfunction()

# Width and height of a PNG, from its header.
function(png_size file out_w out_h)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no screenshot ${file}")
  endif()
  file(READ ${file} hex OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${hex}" 0 8 w)
  string(SUBSTRING "${hex}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  set(${out_w} ${w} PARENT_SCOPE)
  set(${out_h} ${h} PARENT_SCOPE)
endfunction()

run_game(headless.json ${DEMOLAB} --headless --scenario ${SCENARIO})
set(headless "${report}")
run_game(window.json ${XVFB_RUN} -a ${DEMOLAB} --scenario ${SCENARIO} --window 640x400)
set(window "${report}")
foreach(key frames fixed_steps game_seconds ended_by "scenario;done" "level;blocks_intact"
        "fragments;all" "fragments;active" "progress")
  string(JSON a GET "${headless}" ${key})
  string(JSON b GET "${window}" ${key})
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${key}: headless ${a}, windowed ${b}")
  endif()
endforeach()
string(JSON intact GET "${window}" level blocks_intact)
string(JSON assigned GET "${window}" level blocks_assigned)
if(NOT intact LESS assigned)
  message(FATAL_ERROR "the scenario broke no block (${intact} of ${assigned} intact)")
endif()
png_size(${WORK}/view.png w h)
if(NOT w EQUAL 640 OR NOT h EQUAL 400)
  message(FATAL_ERROR "view.png is ${w}x${h}, not 640x400")
endif()

# A 1024x600 desktop: the default 1280x720 window shrinks to fit, keeping its shape.
file(WRITE ${WORK}/first_frame.json
     "[{\"at\": 0, \"do\": \"screenshot\", \"file\": \"fit.png\"}, {\"at\": 0.02, \"do\": \"quit\"}]")
run_game(small.json ${XVFB_RUN} -a -s "-screen 0 1024x600x24" ${DEMOLAB} --scenario ${WORK}/first_frame.json)
png_size(${WORK}/fit.png w h)
if(w GREATER 1024 OR h GREATER 600 OR w LESS 900)
  message(FATAL_ERROR "on a 1024x600 desktop the window is ${w}x${h}")
endif()
math(EXPR shape "1000 * ${w} / ${h}")
if(shape LESS 1760 OR shape GREATER 1795)
  message(FATAL_ERROR "the fitted window ${w}x${h} lost its 16:9 shape")
endif()
message(STATUS "windowed run matches headless; fitted window ${w}x${h}")
