# Shared build helpers.

function(trelvo_add_tree root)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# trelvo_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [ENV <K=V...>] [TIMEOUT s]
#             [RESOURCE_LOCK <names...>])
# One GoogleTest executable, discovered by CTest when the tests run. RESOURCE_LOCK names what its
# tests hold alone, e.g. "port5539" for a fixed port.
function(trelvo_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;RESOURCE_LOCK" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE trelvo_testsupport ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENV}")
  if(T_RESOURCE_LOCK)
    # Set once the tests are discovered: a list value does not survive the discovery's arguments.
    set(lock_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_resource_lock.cmake)
    file(WRITE ${lock_file} "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES RESOURCE_LOCK \"${T_RESOURCE_LOCK}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${lock_file})
  endif()
endfunction()

# trelvo_bench(NAME <name> SOURCES <files...> [LIBS <targets...>])
function(trelvo_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE trelvo_testsupport ${B_LIBS} benchmark::benchmark)
endfunction()

# trelvo_fuzz(NAME <name> SOURCES <files...> [LIBS <targets...>] [CORPUS <dir>])
# A libFuzzer target plus a short bounded CTest run over its seed corpus.
function(trelvo_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  add_dependencies(fuzzers ${F_NAME})
  if(F_CORPUS)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus)
    add_test(NAME ${F_NAME}_run
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${F_NAME}>' -max_total_time=${TRELVO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 '${work}' '${F_CORPUS}'")
    set_tests_properties(${F_NAME}_run PROPERTIES LABELS fuzz TIMEOUT 600)
  endif()
endfunction()
