#pragma once
// Puts back what a test against the records server left in the client's
// process-wide state: the data layer's hooks and date cache, the debug level
// and the base library's start-up.

namespace velmora::test {

void ResetClientStateForTesting();

}  // namespace velmora::test
