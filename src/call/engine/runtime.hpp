// The call's own async run time: one io_context run by a fixed number of
// worker threads. Dropping it stops the workers, waits for them and drops
// whatever tasks are left.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "base/result.hpp"

namespace tarnwick::call::engine {

class Runtime {
public:
    // The workers are named "tarnwick-call-w"; a thread that cannot start is the error.
    static Result<std::unique_ptr<Runtime>> build(std::size_t workers);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Shared so that a waker still held by a channel keeps the context it
    // posts to alive after the run time is gone.
    const std::shared_ptr<boost::asio::io_context>& io() const { return io_; }

    // Runs `task` on a strand of the run time and blocks this thread until
    // it completes; its exception, if any, is rethrown here.
    template <class T>
    T block_on(boost::asio::awaitable<T> task) {
        std::promise<T> done;
        auto result = done.get_future();
        boost::asio::co_spawn(boost::asio::make_strand(*io_), std::move(task), [&done](std::exception_ptr e, T value) {
            if (e) done.set_exception(e);
            else done.set_value(std::move(value));
        });
        return result.get();
    }

private:
    Runtime();
    void stop();
    std::shared_ptr<boost::asio::io_context> io_;
    std::vector<std::thread> workers_;
};

}  // namespace tarnwick::call::engine
