// The service program run as a child process for tests that need a process
// of its own (its descriptor limit, its memory), and HTTP asks that give up
// after a time instead of waiting for ever.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace service_process {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// tarnwick-local-service on a free port with the shipped seed; with
// `max_files`, its descriptor limit is that low.
class Child {
public:
    explicit Child(std::optional<rlim_t> max_files = std::nullopt) {
        port_file_ = std::filesystem::temp_directory_path() / ("svc-port-" + std::to_string(getpid()));
        std::filesystem::remove(port_file_);
        pid_ = fork();
        if (pid_ == 0) {
            if (max_files) {
                rlimit lim{*max_files, *max_files};
                setrlimit(RLIMIT_NOFILE, &lim);
            }
            execl(LOCAL_SERVICE_PROGRAM, LOCAL_SERVICE_PROGRAM, "--port", "0", "--seed", LOCAL_SERVICE_SEED,
                  "--port-file", port_file_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The seed's passwords are hashed first: this takes a moment.
        for (auto end = std::chrono::steady_clock::now() + 30s; pid_ > 0 && std::chrono::steady_clock::now() < end;) {
            std::ifstream in(port_file_);
            int p = 0;
            if (in >> p) {
                port = static_cast<uint16_t>(p);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        std::filesystem::remove(port_file_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    uint16_t port = 0;  // 0 when it never listened

    // Whether the process still runs.
    bool running() const {
        int st = 0;
        return pid_ > 0 && waitpid(pid_, &st, WNOHANG) == 0;
    }

private:
    pid_t pid_ = -1;
    std::filesystem::path port_file_;
};

// The status of GET `target`, or none when no whole answer came in time.
inline std::optional<unsigned> timed_get(uint16_t port, const std::string& target, std::chrono::milliseconds limit) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::flat_buffer buf;
    http::request<http::empty_body> req{http::verb::get, target, 11};
    req.set(http::field::host, "127.0.0.1");
    http::response<http::string_body> res;
    std::optional<unsigned> status;
    stream.expires_after(limit);
    stream.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [&](beast::error_code ec) {
        if (ec) return;
        http::async_write(stream, req, [&](beast::error_code wec, size_t) {
            if (wec) return;
            http::async_read(stream, buf, res, [&](beast::error_code rec, size_t) {
                if (!rec) status = res.result_int();
            });
        });
    });
    ioc.run();
    return status;
}

// Whether the peer closes this socket (or resets it) within the time.
inline bool closed_within(tcp::socket& socket, std::chrono::milliseconds limit) {
    auto& ioc = static_cast<asio::io_context&>(socket.get_executor().context());
    bool closed = false;
    char byte = 0;
    socket.async_read_some(asio::buffer(&byte, 1), [&](beast::error_code ec, size_t) { closed = bool(ec); });
    ioc.restart();
    ioc.run_for(limit);
    if (!ioc.stopped()) {
        beast::error_code ec;
        socket.cancel(ec);
        ioc.restart();
        ioc.run();
        return false;
    }
    return closed;
}

}  // namespace service_process
