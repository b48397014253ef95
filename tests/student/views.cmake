# The student's grade, history, programme, laboratory group and textbook
# windows, offscreen, against an in-process records server on its own clone
# of the demo institute.
if(TARGET velmora_shell AND TARGET velmora_server AND TARGET velmora_wire_client AND TARGET velmora_db)
  velmora_test(NAME student_views_server_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/views_support.cpp
            ${CMAKE_CURRENT_LIST_DIR}/views_support.h
            ${CMAKE_CURRENT_LIST_DIR}/views_labgroups_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/views_grades_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/views_history_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/views_programme_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/views_textbook_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/views_main_actions_test.cpp
            ${PROJECT_SOURCE_DIR}/tests/server/server_fixture.cpp
    LIBS velmora_student velmora_shell velmora_server velmora_wire_client velmora_db PostgreSQL::PostgreSQL Qt6::Test
    LABELS widgets
    FIXTURES pgcluster)
  if(TARGET student_views_server_tests)
    target_include_directories(student_views_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/server)
    set(cluster_file "${VELMORA_PGCLUSTER_FILE}")
    if(NOT cluster_file)
      set(cluster_file ${CMAKE_BINARY_DIR}/pgcluster.env)
    endif()
    target_compile_definitions(student_views_server_tests PRIVATE VELMORA_PGCLUSTER_FILE="${cluster_file}")
  endif()
endif()
