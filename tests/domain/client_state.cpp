/*
 * Undoes in one call what a server test may leave behind: both display hooks go back to none, the
 * cached server date is dropped, DebugLevel returns to 0 and the start-up state is reset.
 */
#include "client_state.h"

#include "data/data_hooks.h"
#include "data/sql_helpers.h"
#include "util/startup.h"

namespace velmora::test {

void ResetClientStateForTesting() {
    SetShowSQLTextHook(nullptr);
    SetShowMessHook(nullptr);
    ClearServerDateCache();
    DebugLevel = 0;
    ResetBasuForTesting();
}

}  // namespace velmora::test
