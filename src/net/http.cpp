/*
 * Runs HTTP requests on one worker thread over a curl multi handle and reports each result through
 * a callback. Client::perform queues a Transfer under the mutex and wakes the worker; Impl::run
 * admits it, sets it up, drives curl and turns the end of the transfer into an Outcome. Pooled
 * transfers reserve their largest body from a shared budget and wait in order when it is spent.
 * The curl callbacks only set flags on the Transfer, which the worker reads afterwards. The rest
 * is text work: failure messages, media type checks, charset decoding and percent-encoding.
 */
#include "net/http.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <random>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/lazy/lazy.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"

namespace tarnwick::net::http {
namespace {

using Clock = std::chrono::steady_clock;

// The temporary file a saved body goes to until it is whole: beside the
// target (so the rename stays on one file system), created afresh.
struct PartFile {
    std::filesystem::path path;
    int fd = -1;
    std::string error;  // the system's text of the first failure

    // For a target /d/photo.jpg the path is like /d/.photo.jpg.0123456789ab.part. O_EXCL makes the
    // call fail on a name that exists, so another file is never overwritten; only that clash is
    // worth a new tag, and other errors end the loop at once.
    bool open_beside(const std::filesystem::path& target) {
        static const char* hex = "0123456789abcdef";
        std::random_device random;
        for (int tries = 0; tries < 8; ++tries) {
            std::string tag;
            for (int i = 0; i < 12; ++i) tag += hex[random() & 15];
            path = target.parent_path() / ("." + target.filename().string() + "." + tag + ".part");
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) return true;
            if (errno != EEXIST) break;
        }
        error = std::strerror(errno);
        return false;
    }
    // One write call may take fewer bytes than asked, so the loop moves on by what was taken and
    // repeats a call that a signal interrupted.
    bool write(const char* data, size_t n) {
        while (n > 0) {
            ssize_t w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                error = std::strerror(errno);
                return false;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
    // Closes the file and puts it in the target's place.
    bool finish(const std::filesystem::path& target) {
        // The data is synced before the rename, so the target's name does not come to stand for
        // content that has not reached the disk. EINVAL means the file system cannot sync this
        // kind of file and does not count as a failure.
        bool ok = ::fsync(fd) == 0 || errno == EINVAL;
        if (!ok) error = std::strerror(errno);
        // The file is closed even after a failed sync, but the error text then stays that of the
        // sync.
        if (::close(fd) != 0 && ok) ok = false, error = std::strerror(errno);
        fd = -1;
        // The rename replaces an existing target in one step, so a reader sees the old file or the
        // whole new one. On failure the part file goes and the old target stays.
        if (ok && ::rename(path.c_str(), target.c_str()) != 0) ok = false, error = std::strerror(errno);
        if (!ok) ::unlink(path.c_str());
        return ok;
    }
    void discard() {
        // A negative fd means that nothing was opened or that finish has already dealt with the
        // file. The check also keeps a path left over from a failed open from being unlinked,
        // since it may name someone else's file.
        if (fd < 0) return;
        ::close(fd);
        ::unlink(path.c_str());
        fd = -1;
    }
    ~PartFile() { discard(); }
};

// One request from perform to its callback. It lives behind a unique_ptr, so its address stays the
// same while it moves between queues; curl holds raw pointers to it and to its error buffer until
// release.
struct Transfer {
    Request request;
    std::function<void(Outcome)> done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    Response response;
    bool too_large = false;
    // Stall watch: how many bytes had moved, and when that last changed.
    curl_off_t moved = -1;
    Clock::time_point moved_at = Clock::now();
    bool stalled = false;
    // Rate watch: where the current period began, and what had moved then.
    Clock::time_point period_at = Clock::now();
    curl_off_t period_moved = 0;
    bool too_slow = false;
    std::size_t reserved = 0;  // taken from the client's pool
    // Saving to a file: decided at the body's first bytes by the status.
    std::optional<bool> to_file;
    PartFile part;
    bool save_failed = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Returning less than `n` is how a write callback tells curl to stop, so each failure sets its
// flag first and returns 0; run then reads the flag to learn the real reason.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t->to_file) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // The headers are in by the first body bytes, so the status is known here. Only a 2xx body
        // goes to the file: a 404 page for a download is kept in memory, where callers can read
        // its error text and the target stays untouched.
        t->to_file = t->request.save_to && status >= 200 && status <= 299;
        if (*t->to_file && !t->part.open_beside(*t->request.save_to)) {
            t->save_failed = true;
            return 0;
        }
    }
    if (*t->to_file) {
        if (!t->part.write(data, n)) {
            t->save_failed = true;
            return 0;
        }
        return n;
    }
    // Counts the bytes as they arrive, which also covers replies that announce no length and error
    // bodies of requests that save to a file. A body of exactly max_body bytes passes.
    if (t->response.body.size() + n > t->request.max_body) {
        t->too_large = true;
        return 0;  // curl ends the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

// Called by curl while the transfer runs (at least about once a second).
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<Transfer*>(user);
    auto now = Clock::now();
    // `moved` starts at -1, so the first call always counts as a change and starts the stall
    // clock. Uploads and downloads are added together, so a long upload with no reply yet is not a
    // stall.
    if (down + up != t->moved) {
        t->moved = down + up;
        t->moved_at = now;
    } else if (now - t->moved_at >= t->request.stall) {
        t->stalled = true;
        return 1;  // curl ends the transfer as aborted
    }
    // The rate is judged over whole periods as long as the stall limit. With min_rate 1000 and a
    // stall of 30 s, 29,999 bytes moved in a period of exactly 30 s end the transfer, while 30,000
    // start a new period.
    if (t->request.min_rate > 0 && now - t->period_at >= t->request.stall) {
        const double seconds = std::chrono::duration<double>(now - t->period_at).count();
        if (static_cast<double>(down + up - t->period_moved) < static_cast<double>(t->request.min_rate) * seconds) {
            t->too_slow = true;
            return 1;
        }
        t->period_at = now;
        t->period_moved = down + up;
    }
    return 0;
}

// The global setup belongs to the whole process, while several clients may each start a worker, so
// call_once lets a single one of them do it.
void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Fails only when curl gives no handle. It runs on the worker, after admission and before the
// handle joins the multi handle; whatever it allocates is owned by the Transfer and freed by
// release.
bool setup(Transfer& t, const std::string& user_agent) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t.easy = e;
    const Request& r = t.request;
    // A transfer that waited for the pool is watched from its start.
    t.moved_at = t.period_at = Clock::now();
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // Without this curl may use signals for its timeouts, which does not go with running on a
    // worker thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back to the caller as an ordinary 3xx response, so the request's headers, a
    // bearer token among them, are not sent on to another address.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // The trust store OpenSSL would use: SSL_CERT_FILE when set (as for the
    // live connection), else curl's own system bundle.
    if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(e, CURLOPT_CAINFO, ca);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connect_timeout.count()));
    // Without a stall limit the progress callback is not installed, so min_rate has no effect
    // either.
    if (r.stall.count() > 0) {
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &on_progress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // curl's own speed check, a second behind ours, keeps curl waking
        // the transfer (and so the progress call) every second while idle.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Rounded up to whole seconds and one more added: a stall of 1500 ms gives 3 s and one of
        // 30,000 ms gives 31 s. Our own check thus comes first and its message is the one
        // reported.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>((r.stall.count() + 999) / 1000 + 1));
    }
    // A reply that announces more than the cap fails before its body comes
    // (a body saved to a file is not held, so it has no cap).
    if (!r.save_to) curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.max_body));

    if (r.bearer) t.headers = curl_slist_append(t.headers, ("Authorization: Bearer " + *r.bearer).c_str());
    for (const auto& [k, v] : r.headers) t.headers = curl_slist_append(t.headers, (k + ": " + v).c_str());
    // curl adds "Expect: 100-continue" to large bodies; servers need not
    // answer it, so it only adds a second of delay.
    t.headers = curl_slist_append(t.headers, "Expect:");

    // Parts take precedence: when there are some, the request's body and content_type are not
    // used, and curl writes the multipart Content-Type with its boundary.
    if (!r.parts.empty()) {
        t.mime = curl_mime_init(e);
        for (const auto& p : r.parts) {
            curl_mimepart* part = curl_mime_addpart(t.mime);
            curl_mime_name(part, p.field.c_str());
            curl_mime_filename(part, p.file_name.c_str());
            curl_mime_type(part, p.mime.c_str());
            curl_mime_data(part, p.bytes.data(), p.bytes.size());
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
        // MIMEPOST makes the request a POST; another method only replaces the word in the request
        // line.
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else if (r.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.body.empty() && !r.content_type) {
        // No body: sent like a GET under the method's name, so curl adds no
        // Content-Type or Content-Length of its own.
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    } else {
        if (r.content_type) t.headers = curl_slist_append(t.headers, ("Content-Type: " + *r.content_type).c_str());
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once.
        // Without it curl would measure the body as a C string and cut it at the first zero byte.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    // Set last, because the branch above may still add a Content-Type. curl keeps the pointer and
    // does not copy the list, so it has to live until the handle is cleaned up.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return true;
}

// The easy handle goes first, since it still refers to the header list and the mime parts. The
// pointers are cleared, so a second call does nothing.
void release(Transfer& t) {
    t.part.discard();  // a file not put in place goes before anyone hears of the outcome
    if (t.easy) curl_easy_cleanup(t.easy);
    if (t.headers) curl_slist_free_all(t.headers);
    if (t.mime) curl_mime_free(t.mime);
    t.easy = nullptr;
    t.headers = nullptr;
    t.mime = nullptr;
}

}  // namespace

// State shared by the callers' threads and the worker. `mutex` guards `incoming` and the lazy
// start; the worker alone touches the waiting queue and the pool counters once it runs.
struct Client::Impl {
    std::string user_agent;
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::atomic<bool> stopping{false};
    std::thread worker;
    // The pool (worker thread only): what pooled transfers may still take,
    // and those waiting for it, first come first served.
    std::size_t pool = default_pool;
    std::size_t pool_left = default_pool;
    std::deque<std::unique_ptr<Transfer>> waiting;

    // Whether the first one waiting would start now.
    bool admit_would_fit() const {
        return std::min(waiting.front()->request.max_body, pool) <= pool_left;
    }
    // Whether `t` may start now; a pooled one takes its share. One larger
    // than the whole pool runs alone.
    bool admit(Transfer& t) {
        if (!t.request.pooled) return true;
        // The request's cap is reserved, not its real size, which is not known yet. With a pool of
        // 100, a cap of 30 takes 30; a cap of 300 is cut to 100 and so starts only when nothing
        // else holds a share.
        const std::size_t want = std::min(t.request.max_body, pool);
        if (want > pool_left) return false;
        pool_left -= want;
        t.reserved = want;
        return true;
    }

    // libcurl is opened with the first request, and the worker started
    // then (the mutex held); `missing` says why it could not be.
    bool started = false;
    std::optional<std::string> missing;

    // Nothing of curl may be called before the library is open, so this order matters. The new
    // worker first waits for the mutex that perform holds, and so finds the first request already
    // queued.
    std::optional<std::string> start() {
        if (auto error = lazy::open(lazy::Library::curl)) return error;
        global_init_once();
        multi = curl_multi_init();
        if (!multi) return std::string("could not start the HTTP client");
        worker = std::thread([this] { run(); });
        return std::nullopt;
    }

    // Each round takes in new requests, starts what the pool allows, lets curl move data, reports
    // finished transfers and then sleeps in the poll until there is something to do.
    void run() {
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
        while (!stopping) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                // The lock is held only for the swap, so setup and the callbacks below run without
                // it and a callback may call perform.
                std::lock_guard lock(mutex);
                fresh.swap(incoming);
            }
            // Those already waiting go first, and a new pooled one queues
            // behind them, so no picture waits for ever behind later ones.
            std::deque<std::unique_ptr<Transfer>> starting;
            while (!waiting.empty() && admit(*waiting.front())) {
                starting.push_back(std::move(waiting.front()));
                waiting.pop_front();
            }
            for (auto& t : fresh) {
                // A pooled request does not even try for a share while others wait: a small one
                // that would fit could otherwise keep overtaking a large one at the front.
                // Requests outside the pool start at once.
                if (t->request.pooled && (!waiting.empty() || !admit(*t))) waiting.push_back(std::move(t));
                else starting.push_back(std::move(t));
            }
            for (auto& t : starting) {
                if (!setup(*t, user_agent)) {
                    // The share was taken by admit before setup ran, so it has to go back here or
                    // the pool would shrink for good.
                    pool_left += std::exchange(t->reserved, 0);
                    Outcome o;
                    o.error = "could not start the request";
                    auto done = std::move(t->done);
                    release(*t);
                    if (done) done(std::move(o));
                    continue;
                }
                curl_multi_add_handle(multi, t->easy);
                active.emplace(t->easy, std::move(t));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                auto it = active.find(m->easy_handle);
                if (it == active.end()) continue;
                auto t = std::move(it->second);
                active.erase(it);
                Outcome o;
                // The flags set by our callbacks are checked before curl's own result, which in
                // those cases says only that a write failed or a callback aborted.
                if (t->save_failed) {
                    o.error = t->part.error;
                    o.save_failed = true;
                } else if (t->stalled) {
                    o.error = stalled_text(t->request.stall);
                    o.timed_out = true;
                } else if (t->too_slow) {
                    o.error = too_slow_text(t->request.min_rate, t->request.stall);
                    o.timed_out = true;
                } else if (t->too_large || m->data.result == CURLE_FILESIZE_EXCEEDED) {
                    o.error = too_large_text(t->request.max_body);
                    o.too_large = true;
                } else if (m->data.result == CURLE_OK) {
                    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->response.status);
                    char* ct = nullptr;
                    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &ct);
                    if (ct) t->response.content_type = ct;
                    bool ok_status = t->response.status >= 200 && t->response.status <= 299;
                    if (t->request.save_to && ok_status && !t->to_file) {
                        // An empty body: the saved file is empty too.
                        t->to_file = t->part.open_beside(*t->request.save_to);
                        if (!*t->to_file) o.save_failed = true;
                    }
                    if (o.save_failed) {
                        o.error = t->part.error;
                    } else if (t->to_file.value_or(false) && !t->part.finish(*t->request.save_to)) {
                        o.error = t->part.error;
                        o.save_failed = true;
                    } else {
                        t->response.saved = t->to_file.value_or(false);
                        o.response = std::move(t->response);
                    }
                } else if (long code = 0;
                           (m->data.result == CURLE_PARTIAL_FILE || m->data.result == CURLE_RECV_ERROR) &&
                           curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code > 0) {
                    // The status arrived, the body did not: callers judge the
                    // status and treat the body as unreadable.
                    t->response.status = code;
                    // What came of the body is dropped, so a caller cannot take a cut-off text for
                    // a whole one; body_error says why it is missing.
                    t->response.body.clear();
                    t->response.body_error = t->error[0] ? t->error : curl_easy_strerror(m->data.result);
                    char* ct = nullptr;
                    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_TYPE, &ct);
                    if (ct) t->response.content_type = ct;
                    o.response = std::move(t->response);
                } else {
                    o.error = t->error[0] ? t->error : curl_easy_strerror(m->data.result);
                    o.timed_out = m->data.result == CURLE_OPERATION_TIMEDOUT;
                }
                // The message `m` is no longer valid after this call, so the outcome is built
                // first. The handle must also leave the multi handle before release cleans it up.
                curl_multi_remove_handle(multi, t->easy);
                pool_left += t->reserved;
                t->reserved = 0;
                // The callback is moved out and called last, when the share is back in the pool
                // and the handle and any part file are gone.
                auto done = std::move(t->done);
                release(*t);
                if (done) done(std::move(o));
            }
            // What a finished transfer gave back may start a waiting one.
            const int timeout = !waiting.empty() && admit_would_fit() ? 0 : 1000;
            curl_multi_poll(multi, nullptr, 0, timeout, nullptr);
        }
        // What is left when the loop stops ends as "cancelled": running transfers first, then
        // those waiting for the pool, then those not yet taken in. perform refuses new requests by
        // then, so `incoming` does not fill again.
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            auto done = std::move(t->done);
            release(*t);
            if (done) done(Outcome{std::nullopt, "cancelled", false});
        }
        for (auto& t : waiting)
            if (t->done) t->done(Outcome{std::nullopt, "cancelled", false});
        waiting.clear();
        std::lock_guard lock(mutex);
        for (auto& t : incoming)
            if (t->done) t->done(Outcome{std::nullopt, "cancelled", false});
        incoming.clear();
    }
};

Client::Client(std::string user_agent, std::size_t pool) : impl_(std::make_shared<Impl>()) {
    impl_->user_agent = std::move(user_agent);
    // At least 1, because with a pool of 0 each request would want 0 and always fit, which is no
    // limit at all. With 1, pooled requests whose cap is not 0 run one at a time.
    impl_->pool = impl_->pool_left = std::max<std::size_t>(pool, 1);
}

Client::~Client() {
    shutdown();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// May be called more than once: after the first call the worker is no longer joinable. `stopping`
// is set under the mutex, so a concurrent perform either queues its request before that or sees
// the flag and refuses.
void Client::shutdown() {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        multi = impl_->multi;
    }
    // Cuts the worker's poll short, which could otherwise sleep for up to a second. `multi` is
    // null until a first request has opened curl, so an unused client makes no curl call here.
    if (multi) curl_multi_wakeup(multi);
    if (!impl_->worker.joinable()) return;
    if (impl_->worker.get_id() == std::this_thread::get_id()) {
        impl_->worker.detach();  // released from one of its own callbacks
        return;
    }
    impl_->worker.join();
}

// The callback runs on the worker thread, or on the caller's own before perform returns when the
// request is refused.
void Client::perform(Request request, std::function<void(Outcome)> done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    std::optional<std::string> refused;
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) {
            refused = "cancelled";
        } else {
            if (!impl_->started) {
                // Set before the attempt, so a failed start is not tried again; later requests get
                // the same text from `missing`.
                impl_->started = true;
                impl_->missing = impl_->start();
            }
            if (impl_->missing) refused = *impl_->missing;
            else impl_->incoming.push_back(std::move(t));
            multi = impl_->multi;
        }
    }
    // Outside the lock: a callback may ask for the next request.
    if (refused) {
        // `t` was not moved into the queue when `refused` is set, so its callback is still here to
        // call.
        if (t->done) t->done(Outcome{std::nullopt, *refused, false});
        return;
    }
    curl_multi_wakeup(multi);
}

std::string stalled_text(std::chrono::milliseconds limit) {
    auto n = limit.count();
    // Whole seconds are written as such: 30,000 ms gives "30 s", while 1500 ms stays "1500 ms".
    std::string span = n % 1000 == 0 ? std::to_string(n / 1000) + " s" : std::to_string(n) + " ms";
    return "the transfer stalled: nothing came or went for " + span;
}

std::string too_slow_text(std::size_t min_rate, std::chrono::milliseconds period) {
    auto n = period.count();
    std::string span = n % 1000 == 0 ? std::to_string(n / 1000) + " s" : std::to_string(n) + " ms";
    return "the transfer is too slow: less than " + std::to_string(min_rate) + " bytes a second for " + span;
}

std::string too_large_text(std::size_t max_body) {
    // Only exact multiples are shown in MiB: 8,388,608 gives "8 MiB" and 1,500,000 is given in
    // bytes. The lower bound keeps 0, which also divides evenly, from reading "0 MiB".
    if (max_body >= (std::size_t{1} << 20) && max_body % (std::size_t{1} << 20) == 0)
        return "the reply is larger than " + std::to_string(max_body >> 20) + " MiB";
    return "the reply is larger than " + std::to_string(max_body) + " bytes";
}

// Returns what is wrong with the type, or nothing when it is well formed. For "text/plain;
// charset=utf-8" the slash is at 4, the subtype ends at 10, the name runs from 12 to the "=" at
// 19, and the value ends at 25, the end of the text.
std::optional<std::string> mime_problem(std::string_view type) {
    // RFC 9110 token characters.
    auto token_char = [](unsigned char c) {
        return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    };
    // Gives the index just past the run of token characters, or `from` itself when there is none,
    // which is how the checks below detect an empty part.
    auto token_end = [&](size_t from) {
        while (from < type.size() && token_char(static_cast<unsigned char>(type[from]))) ++from;
        return from;
    };
    size_t slash = token_end(0);
    if (slash == 0 || slash >= type.size() || type[slash] != '/') return "not of the form type/subtype";
    size_t end = token_end(slash + 1);
    if (end == slash + 1) return "not of the form type/subtype";
    // Parameters: ; name=value, the value a token or a quoted string.
    while (end < type.size()) {
        while (end < type.size() && (type[end] == ' ' || type[end] == '\t')) ++end;
        if (end == type.size()) break;
        if (type[end] != ';') return "unexpected characters after the subtype";
        ++end;
        while (end < type.size() && (type[end] == ' ' || type[end] == '\t')) ++end;
        // A semicolon must be followed by a parameter, so "text/plain;" is refused here.
        size_t name_end = token_end(end);
        if (name_end == end || name_end >= type.size() || type[name_end] != '=') return "a parameter without a value";
        end = name_end + 1;
        if (end < type.size() && type[end] == '"') {
            ++end;
            while (end < type.size() && type[end] != '"') {
                if (static_cast<unsigned char>(type[end]) < 0x20) return "a control character in a parameter";
                // A backslash takes the next character with it, so an escaped quote does not end
                // the value.
                end += type[end] == '\\' ? 2 : 1;
            }
            // The step of two may land one past the end when the text stops at a backslash, so
            // this test uses >= and not ==.
            if (end >= type.size()) return "an unclosed quoted parameter";
            ++end;
        } else {
            size_t value_end = token_end(end);
            if (value_end == end) return "a parameter without a value";
            end = value_end;
        }
    }
    return std::nullopt;
}

// The views point to static data and stay valid. A code that is not in the table, such as 599,
// gives the placeholder text and not an empty one.
std::string_view reason_phrase(long status) {
    struct Row {
        long code;
        std::string_view phrase;
    };
    static constexpr Row rows[] = {
        {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {103, "Early Hints"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non Authoritative Information"},
        {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
        {208, "Already Reported"}, {226, "IM Used"}, {300, "Multiple Choices"}, {301, "Moved Permanently"},
        {302, "Found"}, {303, "See Other"}, {304, "Not Modified"}, {305, "Use Proxy"},
        {307, "Temporary Redirect"}, {308, "Permanent Redirect"}, {400, "Bad Request"},
        {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
        {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"},
        {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"},
        {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
        {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
        {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"},
        {423, "Locked"}, {424, "Failed Dependency"}, {426, "Upgrade Required"},
        {428, "Precondition Required"}, {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
        {510, "Not Extended"}, {511, "Network Authentication Required"},
    };
    for (const auto& r : rows)
        if (r.code == status) return r.phrase;
    return "<unknown status code>";
}

namespace {

// Lowercased, so that body_text can compare names directly: `text/html; Charset="ISO-8859-1"`
// gives iso-8859-1. A missing or empty charset counts as utf-8.
std::string charset_of(std::string_view content_type) {
    std::string lower(content_type);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto at = lower.find("charset=");
    if (at == std::string::npos) return "utf-8";
    auto v = lower.substr(at + 8);
    if (!v.empty() && v.front() == '"') v.erase(0, 1);
    auto end = v.find_first_of("\"; \t");
    if (end != std::string::npos) v.resize(end);
    return v.empty() ? "utf-8" : v;
}


}  // namespace

// The result passes through utf8::repaired on each path, after a conversion too. UTF-8 and its
// subset US-ASCII skip the converter.
std::string body_text(const Response& response) {
    auto charset = charset_of(response.content_type);
    if (charset == "utf-8" || charset == "utf8" || charset == "us-ascii") return utf8::repaired(response.body);
    UErrorCode err = U_ZERO_ERROR;
    // Leaves three output bytes for each input byte and a few to spare. A conversion that still
    // does not fit is reported as a failure and falls back to reading the body as UTF-8.
    std::string out(response.body.size() * 3 + 4, '\0');
    int32_t n = ucnv_convert("UTF-8", charset.c_str(), out.data(), static_cast<int32_t>(out.size()),
                             response.body.data(), static_cast<int32_t>(response.body.size()), &err);
    if (U_FAILURE(err)) return utf8::repaired(response.body);  // unknown charset: read as UTF-8
    out.resize(static_cast<size_t>(n));
    return utf8::repaired(out);
}

namespace {
// Works on bytes, so a multi-byte character becomes several escapes: "a é" gives "a%20%C3%A9", or
// "a+%C3%A9" for a form. The unsigned type matters, since a negative char would index outside
// `hex`.
std::string percent_encode(std::string_view text, bool form) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (form && c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

// A slash is escaped as well, so "a/b" becomes "a%2Fb" and stays one segment.
std::string encode_path_segment(std::string_view text) { return percent_encode(text, false); }
std::string encode_form_value(std::string_view text) { return percent_encode(text, true); }
// Keeps the order of the fields and any repeated keys: (a, 1) and (b, "x y") give "a=1&b=x+y".
std::string encode_form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        // Even an empty pair writes its "=", so `out` is empty only before the first field and no
        // separator is lost.
        if (!out.empty()) out += '&';
        out += encode_form_value(k);
        out += '=';
        out += encode_form_value(v);
    }
    return out;
}

}  // namespace tarnwick::net::http
