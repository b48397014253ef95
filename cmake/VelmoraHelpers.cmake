# velmora_test(NAME name SOURCES ... LIBS ... [LABELS label] [FIXTURES ...] [SHUFFLED])
# Builds one GoogleTest executable and registers its cases with CTest.
# SHUFFLED also registers "<name>.shuffled": the whole program in one run, its
# cases in a random order (gtest prints the seed; rerun with
# --gtest_shuffle --gtest_random_seed=N), so a case that leans on what an
# earlier case left behind fails.
function(velmora_test)
  cmake_parse_arguments(T "SHUFFLED" "NAME" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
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
  if(T_SHUFFLED)
    add_test(NAME ${T_NAME}.shuffled COMMAND ${T_NAME} --gtest_shuffle)
    set_tests_properties(${T_NAME}.shuffled PROPERTIES ${props} TIMEOUT 900)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELMORA_BUILT_TEST_TARGETS ${T_NAME})
endfunction()

# velmora_expect_test_targets(name ...)
# Declares the test programs a test folder must build. The configure step
# fails (velmora_check_expected_test_targets) when one of them was not made,
# e.g. after a library was renamed and a guard skipped its tests.
function(velmora_expect_test_targets)
  if(NOT VELMORA_BUILD_TESTS)
    return()
  endif()
  foreach(name ${ARGN})
    set_property(GLOBAL APPEND PROPERTY VELMORA_EXPECTED_TEST_TARGETS "${name}|${CMAKE_CURRENT_SOURCE_DIR}")
  endforeach()
endfunction()

function(velmora_check_expected_test_targets)
  get_property(expected GLOBAL PROPERTY VELMORA_EXPECTED_TEST_TARGETS)
  get_property(built GLOBAL PROPERTY VELMORA_BUILT_TEST_TARGETS)
  foreach(entry ${expected})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 dir)
    if(NOT TARGET ${name} OR NOT name IN_LIST built)
      message(FATAL_ERROR "${dir} expects the test program ${name}, which this configuration does not build")
    endif()
  endforeach()
endfunction()

# velmora_add_folders(folder ...)
# Adds each listed folder; a listed folder without a CMakeLists.txt fails the
# configure step instead of being skipped.
macro(velmora_add_folders)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is listed but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endmacro()

# velmora_server_test(NAME name SOURCES ... LIBS ... [LABELS label] [SHUFFLED])
# A test that runs against a records server in its own process, on a clone of
# the demo institute in the throw-away cluster (CTest fixture "pgcluster").
# Adds the server fixture (tests/server/server_fixture.h) and what it needs;
# nothing is built when the server side is not part of this build.
function(velmora_server_test)
  cmake_parse_arguments(T "SHUFFLED" "NAME;LABELS" "SOURCES;LIBS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_server_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  set(shuffled)
  if(T_SHUFFLED)
    set(shuffled SHUFFLED)
  endif()
  if(NOT TARGET velmora_server OR NOT TARGET velmora_wire_client OR NOT TARGET velmora_db)
    return()
  endif()
  velmora_test(NAME ${T_NAME}
    SOURCES ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/server/server_fixture.cpp
    LIBS ${T_LIBS} velmora_server velmora_wire_client velmora_db PostgreSQL::PostgreSQL
    LABELS ${T_LABELS}
    FIXTURES pgcluster
    ${shuffled})
  if(TARGET ${T_NAME})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/server)
    target_compile_definitions(${T_NAME} PRIVATE VELMORA_PGCLUSTER_FILE="${VELMORA_PGCLUSTER_FILE}")
  endif()
endfunction()

# velmora_test_under_xvfb(NAME name TARGET program FILTER gtest-filter
#                         LABELS label TIMEOUT seconds [SCREEN WxH] [ENV var=value ...])
# Runs a test program's chosen cases again on a real X server (Xvfb, a
# 1280x900 screen unless SCREEN says otherwise), in the fonts a user's
# display gives, against the throw-away cluster. Nothing is added without
# the program or xvfb-run.
function(velmora_test_under_xvfb)
  cmake_parse_arguments(T "" "NAME;TARGET;FILTER;LABELS;TIMEOUT;SCREEN" "ENV" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmora_test_under_xvfb(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_SCREEN)
    set(T_SCREEN 1280x900)
  endif()
  find_program(XVFB_RUN xvfb-run)
  if(NOT TARGET ${T_TARGET} OR NOT XVFB_RUN)
    return()
  endif()
  add_test(NAME ${T_NAME}
    COMMAND ${XVFB_RUN} -a -s "-screen 0 ${T_SCREEN}x24"
            env QT_QPA_PLATFORM=xcb ${T_ENV}
            $<TARGET_FILE:${T_TARGET}> --gtest_filter=${T_FILTER})
  set_tests_properties(${T_NAME} PROPERTIES
    FIXTURES_REQUIRED pgcluster LABELS ${T_LABELS} TIMEOUT ${T_TIMEOUT})
endfunction()
