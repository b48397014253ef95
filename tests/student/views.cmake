# The student's grade, history, programme, laboratory group and textbook
# windows, offscreen, against an in-process records server on its own clone
# of the demo institute.
velmora_server_test(NAME student_views_server_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/views_support.cpp ${PROJECT_SOURCE_DIR}/tests/data/test_login.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_support.h
          ${CMAKE_CURRENT_LIST_DIR}/views_labgroups_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_grades_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_history_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_programme_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_textbook_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_main_actions_test.cpp
  LIBS velmora_student velmora_app Qt6::Test
  LABELS student
  SHUFFLED)
