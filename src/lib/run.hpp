// The program's entry: logging, then the window loop with the application.
#pragma once
#include "lib/options.hpp"

namespace tarnwick::lib {

// Runs the window loop until the window closes; the exit status.
int run(const WindowOptions& options);

// main(): logging, then run(default_options()).
int program_main();

}  // namespace tarnwick::lib
