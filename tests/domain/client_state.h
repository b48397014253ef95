#pragma once
// Puts back what a test against the records server left in the client's
// process-wide state: the data layer's hooks, the debug level and the base
// library's start-up (named parameters, logs).

namespace velmora::test {

void ResetClientStateForTesting();

}  // namespace velmora::test
