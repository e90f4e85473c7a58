#include "call/engine/runtime.hpp"

#include <boost/asio/executor_work_guard.hpp>

#include <system_error>

#include "base/thread_name.hpp"

namespace tarnwick::call::engine {

namespace asio = boost::asio;

Runtime::Runtime() : io_(std::make_shared<asio::io_context>()) {}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
    io_->stop();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
    workers_.clear();
}

Result<std::unique_ptr<Runtime>> Runtime::build(std::size_t workers) {
    std::unique_ptr<Runtime> rt(new Runtime());
    try {
        for (std::size_t i = 0; i < workers; ++i) {
            rt->workers_.emplace_back([io = rt->io_] {
                name_this_thread("tarnwick-call-w");
                // Kept running while idle; stop() ends it.
                auto work = asio::make_work_guard(*io);
                io->run();
            });
        }
    } catch (const std::system_error& e) {
        rt->stop();
        return fail(e.what());
    }
    return rt;
}

}  // namespace tarnwick::call::engine
