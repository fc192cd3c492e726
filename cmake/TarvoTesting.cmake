# tarvo_add_test(NAME name SOURCES a_test.cpp ... LIBS lib ...)
# One GoogleTest executable per module; each test case becomes a CTest test.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tarvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    TARVO_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    TARVO_DATA_DIR="${CMAKE_BINARY_DIR}/data"
    TARVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVO_TEST_TMP_ROOT="${CMAKE_BINARY_DIR}/testtmp")
  target_compile_options(${T_NAME} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/test_scratch.h)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TARVO_BIN_DIR=${CMAKE_BINARY_DIR}/bin;TARVO_DATA_DIR=${CMAKE_BINARY_DIR}/data")
endfunction()
