/*
 * Wraps the window fixture's set-up and tear-down so that grid print requests collect in printed,
 * and the hook is cleared after each test.
 */
#include "views_support.h"

namespace velmora::testing {

void StudentViewsTest::SetUp() {
    WindowServerTest::SetUp();
    SetGridPrintHook([this](const GridPrintRequest& request) { printed.append(request); });
}

void StudentViewsTest::TearDown() {
    SetGridPrintHook(nullptr);
    WindowServerTest::TearDown();
}

}  // namespace velmora::testing
