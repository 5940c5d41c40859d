include(GoogleTest)

# The compiler settings of every test source: no optimisation (what the tests
# test, the program's own libraries, keeps its flags), and the folders a test
# finds the sources, the build and the program folder in. (A batch includes
# the sources, so GCC would take their file-local test fixtures for types of
# a header.)
function(korva_test_compile_settings target)
  target_compile_options(${target} PRIVATE -O0 -Wno-subobject-linkage)
  target_compile_definitions(${target} PRIVATE
    KORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KORVA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KORVA_PROGRAM_DIR="${KORVA_PROGRAM_DIR}")
endfunction()

# korva_test_headers: the headers nearly every test source includes
# (GoogleTest and GoogleMock above all, and Qt's common ones), compiled once
# by this otherwise empty library with the tests' settings; every test
# loads its precompiled header.
function(korva_add_test_headers)
  # Written once: rewriting it at every configure would rebuild it.
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/korva_test_headers.cpp)
    file(WRITE ${CMAKE_BINARY_DIR}/korva_test_headers.cpp "")
  endif()
  add_library(korva_test_headers STATIC ${CMAKE_BINARY_DIR}/korva_test_headers.cpp)
  set_target_properties(korva_test_headers PROPERTIES AUTOMOC OFF)
  korva_test_compile_settings(korva_test_headers)
  target_link_libraries(korva_test_headers PRIVATE korva_platform GTest::gtest GTest::gmock)
  target_precompile_headers(korva_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${KORVA_COMMON_HEADERS})
endfunction()

# korva_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT s] [LABEL label])
# One GoogleTest executable; every test case becomes a CTest test that runs
# offscreen, with the power-off command pointed at a recorder. LABEL gives
# every case a CTest label: "slow", runs real minutes; "realtime", waits
# through real link losses for most of its run, on code the in-process tests
# also cover. The sanitizer run of CI leaves both out, the normal run has
# them.
function(korva_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The timeouts are set for the optimised build. The sanitizer build is
  # unoptimised and checks every access: its tests run about four times
  # slower, which left the slowest at two thirds of their time on a quiet
  # machine and past it on a busy one.
  if(KORVA_SANITIZE)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  set(T_LABEL_PROPERTY)
  if(T_LABEL)
    set(T_LABEL_PROPERTY LABELS ${T_LABEL})
    if(T_LABEL STREQUAL "slow")
      # Started first: each runs real minutes, mostly waiting, and one
      # started last would hold up the end of a run on a fresh machine.
      list(APPEND T_LABEL_PROPERTY COST 1000)
    endif()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # Test sources build in batches of eight (they share most of their
  # headers): they are most of the build's time.
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  korva_test_compile_settings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} korva_testsupport GTest::gtest GTest::gmock)
  target_precompile_headers(${T_NAME} REUSE_FROM korva_test_headers)
  # The batches include their own moc output; what AUTOMOC compiles apart
  # is mostly empty, and loading the precompiled header for it would cost
  # seconds each.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ${T_LABEL_PROPERTY}
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVA_POWEROFF_COMMAND=${CMAKE_SOURCE_DIR}/tests/support/poweroff-recorder;KORVA_PROGRAM_DIR=${KORVA_PROGRAM_DIR}")
endfunction()
