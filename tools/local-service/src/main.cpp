// tarnwick-local-service: runs the in-memory chat service until SIGINT or
// SIGTERM. Flags: --seed FILE (required), --port N (0 picks a free one),
// --port-file FILE (the chosen port is written there), --cert FILE and
// --key FILE (TLS), --host-name NAME (host of the printed base URL).
#include "seed.hpp"
#include "service.hpp"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr const char* usage =
    "usage: tarnwick-local-service --seed FILE [--port N] [--port-file FILE] [--cert FILE --key FILE] "
    "[--host-name NAME]\n";

int fail(const std::string& why) {
    std::fprintf(stderr, "tarnwick-local-service: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> flags;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") return std::fputs(usage, stdout), 0;
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) return fail("unexpected argument " + name + "\n" + usage);
        flags[name.substr(2)] = argv[++i];
    }
    for (auto& [name, value] : flags)
        if (name != "seed" && name != "port" && name != "port-file" && name != "cert" && name != "key" &&
            name != "host-name")
            return fail("unknown flag --" + name + "\n" + usage);
    if (!flags.count("seed")) return fail(std::string("--seed FILE is required\n") + usage);

    unsigned long port = 0;
    if (flags.count("port")) {
        char* end = nullptr;
        port = std::strtoul(flags["port"].c_str(), &end, 10);
        if (flags["port"].empty() || *end != '\0' || port > 65535) return fail("--port needs a number from 0 to 65535");
    }

    auto model = local_service::load_seed_file(flags["seed"], 100000);
    if (!model) return fail(model.error);

    // Block the stop signals before any thread starts, so that sigwait below gets them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    local_service::Options options;
    options.cert_file = flags["cert"];
    options.key_file = flags["key"];
    if (flags.count("host-name")) options.host_name = flags["host-name"];
    local_service::Service service(std::move(*model), options);
    auto listening = service.start(static_cast<uint16_t>(port));
    if (!listening) return fail(listening.error);

    if (flags.count("port-file")) {
        // Written whole, then renamed, so that a reader never sees half a number.
        std::string path = flags["port-file"], part = path + ".part";
        std::ofstream out(part, std::ios::trunc);
        out << *listening << "\n";
        if (!out.flush() || std::rename(part.c_str(), path.c_str()) != 0)
            return fail("cannot write the port file " + path);
    }
    std::printf("tarnwick-local-service listening at %s\n", service.base_url().c_str());
    std::fflush(stdout);

    int got = 0;
    sigwait(&stop_signals, &got);
    service.stop();
    return 0;
}
