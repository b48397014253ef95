# The course declaration window and the declaration checker, offscreen,
# against an in-process records server on its own clone of the demo
# institute.
velmora_server_test(NAME student_declaration_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/declaration_support.cpp
          ${CMAKE_CURRENT_LIST_DIR}/declaration_support.h
          ${CMAKE_CURRENT_LIST_DIR}/declaration_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/declaration_checker_test.cpp
  LIBS velmora_student Qt6::Test
  LABELS student)
