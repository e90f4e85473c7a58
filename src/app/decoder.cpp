/*
 * Turns picture bytes into size-limited RGBA pixels on a worker thread that is fed through one
 * channel and emptied through another. Decoder::start gives the thread its end of both; loop then
 * passes each job to run_job, which picks the size limit by kind, and queues what comes out before
 * asking for a repaint. A job that gives no picture leaves no result, so the main thread can't
 * count on one answer per job. Stopping has to let go of the jobs channel before it joins the
 * thread.
 */
#include "app/decoder.hpp"

#include <fmt/format.h>

#include <system_error>

#include "base/log.hpp"
#include "base/overload.hpp"
#include "net/upright.hpp"
#include "platform/files.hpp"
#include "base/thread_name.hpp"

namespace tarnwick::app {
namespace {

void loop(Receiver<Job> jobs, Sender<Decoded> done, std::function<void()> repaint) {
    name_this_thread("decode");
    while (auto job = jobs.recv()) {
        auto result = run_job(std::move(*job));
        if (!result) continue;
        if (!done.send(std::move(*result))) return;  // the state is gone
        // The result is queued first, so the frame this wakes finds it in the channel.
        if (repaint) repaint();
    }
}

}  // namespace

std::string avatar_texture(const std::string& url) { return fmt::format("avatar-{}", url); }

// The two sizes of one file get separate names, such as file-7 and file-7-original, so neither
// texture stands in for the other.
std::string file_texture(std::int32_t file_id, bool original) {
    return original ? fmt::format("file-{}-original", file_id) : fmt::format("file-{}", file_id);
}

std::string preview_texture(const std::string& name) { return fmt::format("pending-{}", name); }

std::string texture_name(const Job& job) {
    return std::visit(Overload{
                          [](const job::Avatar& a) { return avatar_texture(a.url); },
                          [](const job::File& f) { return file_texture(f.file_id, f.original); },
                          [](const job::Preview& p) { return preview_texture(p.name); },
                      },
                      job.kind);
}

std::optional<Pixels> decode(const std::string& name, std::string_view bytes, int largest) {
    auto log = log::get("app");
    auto picture = net::load_upright(bytes);
    if (!picture) {
        log->warn("could not decode {}: {}", name, picture.error());
        return std::nullopt;
    }
    // One side over the limit is enough: 3000x500 against 1024 is logged here. The scaling itself
    // happens in rgba_within.
    if (picture->width() > largest || picture->height() > largest)
        log->info("{} is {}x{}; scaling it down before upload", name, picture->width(), picture->height());
    auto pixels = rgba_within(*picture, largest);
    if (!pixels) {
        log->warn("could not decode {}: {}", name, pixels.error());
        return std::nullopt;
    }
    return std::move(pixels).value();
}

std::optional<Decoded> run_job(Job job) {
    // Built before the branches below, which move the URL or the name out of the job.
    std::string name = texture_name(job);
    if (auto* a = std::get_if<job::Avatar>(&job.kind)) {
        auto pixels = decode(name, job.bytes, k_avatar_side);
        if (!pixels) return std::nullopt;
        return decoded::Avatar{std::move(a->url), std::move(*pixels)};
    }
    if (auto* f = std::get_if<job::File>(&job.kind)) {
        auto pixels = decode(name, job.bytes, f->original ? k_original_side : k_picture_side);
        if (!pixels) return std::nullopt;
        return decoded::File{f->file_id, f->original, std::move(*pixels)};
    }
    auto& p = std::get<job::Preview>(job.kind);
    if (p.path) {
        auto bytes = platform::read_file(*p.path);
        if (!bytes) return std::nullopt;  // attached without a preview
        job.bytes = std::move(*bytes);
    }
    // A picture the library can't read is attached all the same; only the
    // preview is missing, so this is no warning.
    auto picture = net::load_upright(job.bytes);
    if (!picture) {
        log::get("app")->debug("no preview for {}: {}", name, picture.error());
        return std::nullopt;
    }
    auto pixels = rgba_within(*picture, k_preview_side);
    if (!pixels) return std::nullopt;
    return decoded::Preview{p.serial, std::move(p.name), std::move(pixels).value()};
}

Decoder Decoder::start(std::function<void()> repaint) {
    auto [jobs_tx, jobs_rx] = make_channel<Job>();
    auto [done_tx, done_rx] = make_channel<Decoded>();
    Decoder d;
    d.done = std::move(done_rx);
    try {
        d.thread_ = std::thread(loop, std::move(jobs_rx), std::move(done_tx), std::move(repaint));
    } catch (const std::system_error& e) {
        log::get("app")->warn("could not start the picture decoder: {}", e.what());
        // The receiving end went with the failed start: later sends fail
        // and their jobs are dropped.
    }
    d.jobs = std::move(jobs_tx);
    return d;
}

// The old thread must be joined before thread_ is overwritten, since assigning to a joinable
// std::thread ends the process. The self check keeps a decoder from stopping its own thread.
Decoder& Decoder::operator=(Decoder&& other) noexcept {
    if (this == &other) return *this;
    stop();
    jobs = std::move(other.jobs);
    done = std::move(other.done);
    thread_ = std::move(other.thread_);
    return *this;
}

Decoder::~Decoder() { stop(); }

// Both channel ends are let go before the join: a thread waiting in recv would otherwise not wake,
// and the join would hang. After a move or a failed start thread_ isn't joinable, and the join is
// skipped.
void Decoder::stop() {
    jobs = Sender<Job>();  // the loop ends once the queue is empty
    done.close();          // ... or at its next result
    if (thread_.joinable()) thread_.join();
}

}  // namespace tarnwick::app
