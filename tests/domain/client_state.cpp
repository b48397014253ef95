#include "client_state.h"

#include "data/data_hooks.h"
#include "util/startup.h"

namespace velmora::test {

void ResetClientStateForTesting() {
    SetShowSQLTextHook(nullptr);
    SetShowMessHook(nullptr);
    DebugLevel = 0;
    ResetBasuForTesting();
}

}  // namespace velmora::test
