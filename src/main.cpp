// Tarnwick: takes no arguments; everything starts in shell::program_main.
#include "shell/run.hpp"

int main() { return tarnwick::shell::program_main(); }
