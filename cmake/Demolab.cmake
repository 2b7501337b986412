# demolab_library(name SOURCES ... DEPS ...): a static library rooted at src/.
function(demolab_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# demolab_test(name SOURCES ... DEPS ...): one GoogleTest executable, one ctest entry.
function(demolab_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  # Tests never touch the player's real store: each gets its own file and data folder in the build tree.
  set(_data ${CMAKE_BINARY_DIR}/test-data/${name})
  file(MAKE_DIRECTORY ${_data})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "DEMOLAB_CONTENT=${CMAKE_SOURCE_DIR}/content;DEMOLAB_PREFS=${_data}/prefs.db;XDG_DATA_HOME=${_data};DEMOLAB_AUDIO=silent;${A_ENV}"
    TIMEOUT 600)
endfunction()
