#pragma once
// Every window library of the program, installed into the shell once at
// start-up. A new window library (staff/, print/, ...) adds its own
// registration routine here and its target to app/CMakeLists.txt; nothing
// below this folder knows which window libraries the program has.

namespace velmora {

void RegisterWindowLibraries();

}  // namespace velmora
