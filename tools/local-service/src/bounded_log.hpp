// The test hand's logs of requests and frames, kept within a number of bytes:
// the oldest entries go first, and a body longer than a log keeps is kept cut
// (a test looks at what a request said, not at every byte of an upload).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace local_service {

template <class Entry>
class BoundedLog {
public:
    explicit BoundedLog(size_t max_bytes, size_t max_text) : max_bytes_(max_bytes), max_text_(max_text) {}

    // `text` names the entry's member that may be cut.
    void push(Entry e, std::string Entry::*text) {
        std::string& t = e.*text;
        if (t.size() > max_text_) {
            t.resize(max_text_);
            t.shrink_to_fit();
        }
        bytes_ += cost(e, text);
        entries_.push_back(std::move(e));
        while (bytes_ > max_bytes_ && entries_.size() > 1) {
            bytes_ -= cost(entries_.front(), text);
            entries_.pop_front();
        }
    }
    void clear() {
        entries_.clear();
        bytes_ = 0;
    }
    const std::deque<Entry>& entries() const { return entries_; }
    std::vector<Entry> copy() const { return {entries_.begin(), entries_.end()}; }

private:
    static size_t cost(const Entry& e, std::string Entry::*text) { return sizeof(Entry) + (e.*text).size(); }

    size_t max_bytes_, max_text_;
    size_t bytes_ = 0;
    std::deque<Entry> entries_;
};

}  // namespace local_service
