# The course declaration window and the declaration checker, offscreen,
# against an in-process records server on its own clone of the demo
# institute.
velmora_server_test(NAME student_declaration_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/declaration_support.cpp ${PROJECT_SOURCE_DIR}/tests/data/test_login.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/test_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/declaration_support.h
          ${CMAKE_CURRENT_LIST_DIR}/declaration_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/declaration_checker_test.cpp
  LIBS velmora_student Qt6::Test
  LABELS student
  SHUFFLED)
if(TARGET student_declaration_tests)
  target_compile_definitions(student_declaration_tests PRIVATE
    VELMORA_STUDENT_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/test-artifacts/student")
endif()
# The same pictures on a real X server, on a 1280x900 screen: the course
# names must show whole on it.
velmora_test_under_xvfb(NAME student_road_screenshots_under_xvfb TARGET student_declaration_tests
  FILTER DeclarationWindowTest.ScreenshotsBeforeAndAfterFinalisation:DeclarationWindowTest.AClickMakesItsRowCurrentForTheKeys:DeclarationWindowTest.TheWindowStandsAtTheTopOfTheScreen
  ENV VELMORA_STUDENT_ARTIFACT_PREFIX=declaration-xvfb-1280x900 LABELS student TIMEOUT 120)
