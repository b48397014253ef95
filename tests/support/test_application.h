#pragma once
// The one QApplication of a client test program.

class QApplication;

namespace velmora::testing {

// Made on first use, in the program's locale, and never destroyed: the input
// devices Qt makes for the pointer must not be torn down among the exit
// handlers, after the statics they use. The name is the first caller's.
QApplication& TestApplication(const char* programName);

}  // namespace velmora::testing
