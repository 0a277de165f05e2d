#pragma once

namespace vision {

// Registers every routine that vistrel's windows and pages call by name, as
// the program does before its start-up.
void registerVisionModules();

}  // namespace vision
