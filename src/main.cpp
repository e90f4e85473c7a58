// Tarnwick: takes no arguments; everything starts in shell::program_main. The
// same program, started by itself with the media flag, is a call's media
// process.
#include "call/apart/media_process.hpp"
#include "shell/run.hpp"

int main(int argc, char** argv) {
    if (auto status = tarnwick::call::apart::entry(argc, argv)) return *status;
    return tarnwick::shell::program_main();
}
