#pragma once
// The windows behind the data layer's user-interface calls
// (data/data_hooks.h): the message window, the lasting SQL window and the
// wait cursor. The program installs them once at start-up.

namespace velmora {

// Makes the lasting SQL window (shown at once when DebugLevel is above 0)
// and routes the data layer's messages, statements and wait cursor to the
// windows. Needs the widget application.
void InstallDataLayerWindows();

}  // namespace velmora
