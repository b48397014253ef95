#pragma once
// Puts back what a test against the records server left in the client's
// program-wide state: the data layer's hooks and date cache, the domain records,
// the debug level and the base library's start-up.

namespace velmora::test {

void ResetClientStateForTesting();

}  // namespace velmora::test
