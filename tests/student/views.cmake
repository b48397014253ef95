# The student's grade, history, programme, laboratory group and textbook
# windows, offscreen, against an in-process records server on its own clone
# of the demo institute.
velmora_server_test(NAME student_views_server_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/views_support.cpp ${CMAKE_CURRENT_LIST_DIR}/views_support.h
          ${VELMORA_WINDOW_TEST_SUPPORT}
          ${CMAKE_CURRENT_LIST_DIR}/views_labgroups_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_grades_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_history_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_programme_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_textbook_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/views_main_actions_test.cpp
  LIBS velmora_student velmora_app Qt6::Test
  LABELS student
  SHUFFLED)
if(TARGET student_views_server_tests)
  target_compile_definitions(student_views_server_tests PRIVATE
    VELMORA_STUDENT_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/test-artifacts/student")
endif()
# The readable-columns tests again on a real X server (Xvfb) with a 1280x900
# screen, in the fonts a user gets there.
velmora_test_under_xvfb(NAME student_views_columns_under_xvfb TARGET student_views_server_tests
  FILTER GradesTest.TheListStartsUnderTheBoxesWithItsColumnsReadable:ProgrammeTest.CodesAndNamesShowWhole:TextbookTest.TheColumnsShowTheirTextsWhole
  ENV VELMORA_STUDENT_ARTIFACT_PREFIX=xvfb-1280x900 LABELS student TIMEOUT 120)
