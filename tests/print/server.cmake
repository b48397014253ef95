# The print-outs against an in-process records server on its own clone of
# the demo institute, logged in through the shell as the program does (so
# the server's codes come through the real coded messages).
velmora_server_test(NAME print_server_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_server_test.cpp ${CMAKE_CURRENT_LIST_DIR}/print_test_support.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/test_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/print_test_support.h
          ${PROJECT_SOURCE_DIR}/tests/shell/shell_test_support.cpp ${PROJECT_SOURCE_DIR}/tests/shell/shell_test_support.h
  LIBS velmora_print velmora_app Qt6::Test
  LABELS print
  SHUFFLED)
if(TARGET print_server_tests)
  target_compile_definitions(print_server_tests PRIVATE VELMORA_PRINT_ARTIFACT_DIR="${print_artifact_dir}"
    VELMORACTL="${VELMORACTL}")
endif()

# A user prints the validated declaration on a real X server (Xvfb) with no
# printer: the program asks for a PDF file, which reads back with its Greek
# text whole.
velmora_test_under_xvfb(NAME print_declaration_to_pdf_under_xvfb TARGET print_server_tests
  FILTER PrintServerTest.WithoutAPrinterTheValidatedDeclarationIsSavedAsAPdfFile LABELS print TIMEOUT 120)
