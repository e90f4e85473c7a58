/* Preloaded by bench/startup: logs the wall clock when main() is reached,
 * so exec -> main (the libraries' loading and initialisers) is measured in
 * any build of the program, with no help from it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>

typedef int (*main_fn)(int, char**, char**);
typedef int (*start_fn)(main_fn, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);

static main_fn real_main;

static int stamped_main(int argc, char** argv, char** envp) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    fprintf(stderr, "bench: main reached at %lld.%06ld\n", (long long)t.tv_sec, t.tv_nsec / 1000);
    fflush(stderr);
    return real_main(argc, argv, envp);
}

int __libc_start_main(main_fn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
    start_fn real = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
    real_main = main;
    return real(stamped_main, argc, argv, init, fini, rtld_fini, stack_end);
}
