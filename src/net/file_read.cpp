/*
 * Gives the content of a picked file as a FileBytes, under one size cap for both sources. Bytes in
 * memory are answered at once. For a path, content_of awaits async_read_whole, which runs
 * read_whole on a detached thread and posts the result back to the awaiting handler's executor.
 * Failures travel inside the result.
 */
#include "net/file_read.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

namespace tarnwick::net {

namespace asio = boost::asio;

namespace {

FileBytes read_whole(const std::filesystem::path& path, std::size_t cap) {
    FileBytes out;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        out.error = ec.message();
        return out;
    }
    // A file of exactly `cap` bytes still passes.
    if (size > cap) {
        out.too_large = true;
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = std::strerror(errno);
        return out;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Only the size measured above is read, so a file that shrank since then comes up short and is
    // refused rather than returned cut off.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        out.error = in.bad() ? std::strerror(errno) : "the file changed while it was read";
        return out;
    }
    out.bytes = std::move(bytes);
    return out;
}

template <typename Token>
auto async_read_whole(std::filesystem::path path, std::size_t cap, Token&& token) {
    return asio::async_initiate<Token, void(FileBytes)>(
        [](auto handler, std::filesystem::path p, std::size_t limit) {
            auto ex = asio::get_associated_executor(handler);
            // The guard keeps the executor's context from running out of work and returning while
            // only the helper thread is busy; it is reset once the handler is posted.
            auto work = asio::make_work_guard(ex);
            std::thread([handler = std::move(handler), work = std::move(work), p = std::move(p), limit]() mutable {
                FileBytes read = read_whole(p, limit);
                auto ex = work.get_executor();
                asio::post(ex, [handler = std::move(handler), read = std::move(read)]() mutable {
                    handler(std::move(read));
                });
                work.reset();
            }).detach();
        },
        token, std::move(path), cap);
}

}  // namespace

asio::awaitable<FileBytes> content_of(const Picked& file, std::size_t cap) {
    if (auto* m = std::get_if<Picked::Memory>(&file.kind)) {
        FileBytes out;
        if (m->bytes.size() > cap)
            out.too_large = true;
        else
            out.bytes = m->bytes;
        co_return out;
    }
    // The path is copied out before the coroutine suspends, and `file` is not touched after it
    // resumes.
    std::filesystem::path path = std::get<Picked::Path>(file.kind).path;
    FileBytes read = co_await async_read_whole(std::move(path), cap, asio::use_awaitable);
    co_return read;
}

}  // namespace tarnwick::net
