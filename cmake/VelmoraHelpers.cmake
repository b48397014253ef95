# velmora_test(NAME name SOURCES ... LIBS ... [LABELS label] [FIXTURES ...])
# Builds one GoogleTest executable and registers its cases with CTest.
function(velmora_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_LABELS)
    # The properties go through gtest_discover_tests as one flat list, where a
    # second label would be read as a property name: one label per target.
    list(LENGTH T_LABELS label_count)
    if(label_count GREATER 1)
      message(FATAL_ERROR "velmora_test(${T_NAME}): give one label, not ${T_LABELS}")
    endif()
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# velmora_server_test(NAME name SOURCES ... LIBS ... [LABELS label])
# A test that runs against a records server in its own process, on a clone of
# the demo institute in the throw-away cluster (CTest fixture "pgcluster").
# Adds the server fixture (tests/server/server_fixture.h) and what it needs;
# nothing is built when the server side is not part of this build.
function(velmora_server_test)
  cmake_parse_arguments(T "" "NAME;LABELS" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET velmora_server OR NOT TARGET velmora_wire_client OR NOT TARGET velmora_db)
    return()
  endif()
  velmora_test(NAME ${T_NAME}
    SOURCES ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/server/server_fixture.cpp
    LIBS ${T_LIBS} velmora_server velmora_wire_client velmora_db PostgreSQL::PostgreSQL
    LABELS ${T_LABELS}
    FIXTURES pgcluster)
  if(TARGET ${T_NAME})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/server)
    target_compile_definitions(${T_NAME} PRIVATE VELMORA_PGCLUSTER_FILE="${VELMORA_PGCLUSTER_FILE}")
  endif()
endfunction()
