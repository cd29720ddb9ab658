// Runs the game as the command line asks: builds the world, loads the first scene and
// steps frames until the window closes, the frame count is reached or a script ends.
#pragma once

#include "app/AppOptions.h"

namespace ruinbox {

// Exit codes: 0 done, 1 runtime failure, 2 bad arguments or content.
int Run(const AppOptions& options);

}  // namespace ruinbox
