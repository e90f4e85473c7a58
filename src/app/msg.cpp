// Message lines from entries, and the time texts they carry.
#include "app/msg.hpp"
#include "app/text_rules.hpp"

#include <chrono>
#include <ctime>

#include "protocol/time_text.hpp"

namespace tarnwick::app {
namespace {

// When localtime_r cannot convert the time, both texts come back empty, the same result
// day_and_time gives for a time it cannot parse.
std::pair<std::string, std::string> local_day_and_time(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    char day[32], time[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M", &local);
    return {day, time};
}

std::string utc_text(std::chrono::sys_time<std::chrono::nanoseconds> t) {
    // Flooring instead of truncating keeps the rest between 0 and 999999999 before 1970 too: half
    // a second before the epoch becomes second -1 plus 500000000 ns, so the fraction never prints
    // a minus sign.
    auto secs = std::chrono::floor<std::chrono::seconds>(t);
    auto nanos = (t - secs).count();
    std::time_t tt = std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(secs.time_since_epoch())));
    std::tm utc{};
    gmtime_r(&tt, &utc);
    char base[32];
    std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string out = base;
    if (nanos != 0) {
        char frac[16];
        int digits = 9;
        long long value = nanos;
        // The shortest of 3, 6 or 9 digits that loses nothing is chosen, and zero padding keeps
        // the place value: 120000000 ns prints ".120", 120000 ns prints ".000120" and 120500 ns
        // needs all nine, ".000120500".
        if (value % 1000000 == 0) digits = 3, value /= 1000000;
        else if (value % 1000 == 0) digits = 6, value /= 1000;
        std::snprintf(frac, sizeof frac, ".%0*lld", digits, value);
        out += frac;
    }
    out += "+00:00";
    return out;
}

template <class Entry>
Msg from_entry(Entry& e, std::string_view my_id) {
    Msg m;
    m.id = std::move(e.id);
    m.sender_id = std::move(e.sender_id);
    // A line of an account since deleted comes without a name.
    m.sender_name = m.sender_id.empty() ? std::move(e.sender_name) : name_or_deleted(e.sender_name);
    m.sender_role = std::move(e.sender_role);
    m.text = std::move(e.message);
    // Must run before the next line, which moves the time text out of the entry.
    std::tie(m.day, m.time) = day_and_time(e.ts);
    m.ts = std::move(e.ts);
    m.files = std::move(e.files);
    m.reply_to = std::move(e.reply_to);
    m.reactions = std::move(e.reactions);
    m.edited = e.edited;
    m.deleted = e.deleted;
    // Compares the moved-in copy, since e.sender_id has already been given up above.
    m.mine = m.sender_id == my_id;
    m.call_log = e.msg_type == "call";
    return m;
}

}  // namespace

std::pair<std::string, std::string> day_and_time(std::string_view ts) {
    auto t = protocol::parse_rfc3339(ts);
    if (!t) return {};
    return local_day_and_time(
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::system_clock::duration>(*t)));
}

std::string now_rfc3339() {
    return utc_text(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

Msg Msg::now(std::string id, std::string sender_id, std::string sender_name, std::string sender_role,
             std::string text, std::vector<protocol::FileRef> files, std::optional<protocol::ReplyRef> reply_to,
             bool mine) {
    Msg m;
    // One clock reading feeds both the local texts and ts, so a line made at the turn of a minute
    // cannot show one minute and carry another.
    auto clock = std::chrono::system_clock::now();
    std::tie(m.day, m.time) = local_day_and_time(std::chrono::system_clock::to_time_t(clock));
    m.ts = utc_text(std::chrono::time_point_cast<std::chrono::nanoseconds>(clock));
    m.id = std::move(id);
    m.sender_id = std::move(sender_id);
    m.sender_name = std::move(sender_name);
    m.sender_role = std::move(sender_role);
    m.text = std::move(text);
    m.files = std::move(files);
    m.reply_to = std::move(reply_to);
    m.mine = mine;
    return m;
}

Msg Msg::from_chat(protocol::ChatEntry entry, std::string_view my_id) {
    Msg m = from_entry(entry, my_id);
    // The entry is still readable here for these two fields, because from_entry moves neither
    // msg_type nor task_list_id. Moving either there would break this line.
    if (entry.msg_type == "tasks") m.task_list = entry.task_list_id;
    return m;
}

Msg Msg::from_pm(protocol::PmEntry entry, std::string_view my_id) { return from_entry(entry, my_id); }

Msg* own_line_with_files(std::vector<Msg>& list, const std::vector<protocol::FileRef>& files) {
    if (files.empty()) return nullptr;
    auto same = [&](const Msg& m) {
        // The equal count checked here is what keeps the index into m.files within bounds below.
        if (!m.mine || m.files.size() != files.size()) return false;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (m.files[i].id != files[i].id) return false;
        return true;
    };
    // Searches from the newest line back, so when the same files were sent twice the later line is
    // found. The pointer refers into `list` and is lost once the vector grows or is reordered.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (same(*it)) return &*it;
    return nullptr;
}

}  // namespace tarnwick::app
