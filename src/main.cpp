// Tarnwick: takes no arguments; everything starts in lib::program_main.
#include "lib/run.hpp"

int main() { return tarnwick::lib::program_main(); }
