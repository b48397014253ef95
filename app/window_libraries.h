#pragma once
// Every window library of the program, installed into the session's main
// window once at start-up. A new window library (staff/, print/, ...) adds
// its installation here and its target to app/CMakeLists.txt; nothing below
// this folder knows which window libraries the program has.

namespace velmora {

class ClientSession;

void RegisterWindowLibraries(ClientSession& session);

}  // namespace velmora
