# The course declaration window and the declaration checker, offscreen,
# against an in-process records server on its own clone of the demo
# institute.
velmora_server_test(NAME student_declaration_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/declaration_support.cpp ${PROJECT_SOURCE_DIR}/tests/data/test_login.cpp
          ${CMAKE_CURRENT_LIST_DIR}/declaration_support.h
          ${CMAKE_CURRENT_LIST_DIR}/declaration_window_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/declaration_checker_test.cpp
  LIBS velmora_student Qt6::Test
  LABELS student
  SHUFFLED)
if(TARGET student_declaration_tests)
  target_compile_definitions(student_declaration_tests PRIVATE
    VELMORA_STUDENT_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/test-artifacts/student")
  # The same pictures on a real X server (Xvfb).
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    # A 1280x900 screen: the course names must show whole on it.
    add_test(NAME student_road_screenshots_under_xvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x900x24"
              env QT_QPA_PLATFORM=xcb VELMORA_STUDENT_ARTIFACT_PREFIX=declaration-xvfb-1280x900
              $<TARGET_FILE:student_declaration_tests>
              --gtest_filter=DeclarationWindowTest.ScreenshotsBeforeAndAfterFinalisation:DeclarationWindowTest.AClickMakesItsRowCurrentForTheKeys:DeclarationWindowTest.TheWindowStandsAtTheTopOfTheScreen)
    set_tests_properties(student_road_screenshots_under_xvfb PROPERTIES
      FIXTURES_REQUIRED pgcluster LABELS student TIMEOUT 120)
  endif()
endif()
