include(GoogleTest)

# tessaly_module(<target> [LIBS <dep>...])
#   A static library from every *.cpp of the current folder (tests/ excluded).
#   Headers are included from the project root: #include "TK/tk_log.h".
function(tessaly_module name)
  cmake_parse_arguments(M "" "" "LIBS;SOURCES" ${ARGN})
  if(M_SOURCES)
    set(src ${M_SOURCES})
  else()
    file(GLOB src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LIBS})
endfunction()

# tessaly_tests(<target> [LIBS <dep>...] [DIR <folder>] [PROPERTIES <name> <value>...])
#   One GoogleTest program from every *.cpp of <folder> (default tests/).
#   CTest lists each of its cases as a test of its own, named
#   <target>.<Suite>.<case> (found by running the program with
#   --gtest_list_tests before the tests run; a parameterised case by the name
#   its generator gives, never by its parameter's bytes), with the given test
#   properties added to each. Each case runs in a process of its own; the shared test
#   main points HOME and XDG_CONFIG_HOME at a fresh temporary folder per test whose
#   settings name the embedded engine, so no test reaches a real server, the
#   user's settings or another case's files, and the program passes as well when
#   it runs all its cases in one process.
function(tessaly_tests name)
  cmake_parse_arguments(T "" "DIR" "LIBS;PROPERTIES" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR tests)
  endif()
  file(GLOB src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT src)
    return()  # a module whose tests are not written yet
  endif()
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessaly_test_main)
  set_property(GLOBAL APPEND PROPERTY TESSALY_TEST_PROGRAMS ${name})
  gtest_discover_tests(${name}
    TEST_PREFIX ${name}.
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 900 ${T_PROPERTIES})
endfunction()
