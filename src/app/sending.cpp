// Sending and editing from the composer and the message actions. A room
// message shows when the service pushes it back; a private one shows at once
// as a local copy under a client-made id, which the service's confirmation
// carries back.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "app/app.hpp"
#include "app/text_rules.hpp"
#include "net/save_name.hpp"
#include "platform/dialogs.hpp"

namespace tarnwick::app {
namespace {

using CM = protocol::ClientMessage;

constexpr std::size_t k_recent_emoji = 24;
constexpr std::size_t k_mentions = 6;

// The prefixes keep a room and a peer with the same text apart. Home has no key of its own, so
// note_typing returns before asking for one.
std::string typing_key(const View& view) {
    return view.is_room() ? fmt::format("room-{}", view.room) : fmt::format("pm-{}", view.peer);
}

// Changes the local copy of the first line with this id; an id that is not in the list changes
// nothing.
template <class List>
void edit_first(List& list, const std::string& id, const std::string& text) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Msg& m) { return m.id == id; });
    if (it == list.end()) return;
    it->text = text;
    it->edited = true;
}

}  // namespace

// The refusals come first and leave the text, reply and tray untouched, so the user can try again.
// After them, attachments take the whole message, with the text as caption; otherwise the text
// goes out as a room or private message.
void App::submit() {
    if (view.is_pm() && muted.contains(view.peer)) {
        pending_notice = PendingNotice{"This user is muted — they will not receive your message.", true};
        return;
    }
    if (conn == ConnState::Connecting) {
        pending_notice = PendingNotice{"Not connected to server yet.", true};
        return;
    }
    if (conn != ConnState::Connected) {
        pending_notice = PendingNotice{"Not connected – message not sent.", true};
        return;
    }
    std::string text = trimmed(composer_text);
    std::optional<std::string> reply_id;
    // Taken now, because reply_to is reset or moved away on the sending paths below.
    if (reply_to) reply_id = reply_to->id;

    if (!attachments.empty()) {
        if (view.is_home()) return;
        std::vector<net::Picked> files;
        // The files are copied, since the tray itself is moved into upload_text below. Refusals
        // from an earlier attempt are cleared first, so a tray given back does not carry them.
        for (auto& a : attachments) {
            files.push_back(a.file);
            a.refused.clear();
        }
        net::UploadTarget to = view.is_room() ? net::UploadTarget{net::UploadTarget::Room{view.room}}
                                              : net::UploadTarget{net::UploadTarget::Pm{view.peer}};
        uploads = files.size();
        // Must run before reply_to is reset below, as the caption record keeps the whole reply and
        // not just its id.
        if (view.is_pm()) upload_caption = std::tuple{view.peer, text, reply_to};
        // Kept as the user typed it, with the tray, to give back if the files don't go up.
        upload_text = UploadText{view, composer_text, reply_to, std::exchange(attachments, {})};
        // Files may go without text; a caption of only blanks is sent as none.
        std::optional<std::string> caption;
        if (!text.empty()) caption = text;
        net.rest(net::Rest{net::Rest::Upload{std::move(files), std::move(to), std::move(caption), reply_id}});
        composer_text.clear();
        reply_to.reset();
        return;
    }
    if (text.empty()) return;
    composer_text.clear();
    auto reply = std::exchange(reply_to, std::nullopt);
    if (view.is_room()) {
        net.ws(CM{CM::Chat{text, reply_id}});
        // A room line has no client-made id, so that field stays empty here, while the private
        // path below fills it.
        sent_line(SentLine{view, text, std::move(reply), {}});
        return;
    }
    if (!view.is_pm()) return;
    const std::string peer = view.peer;
    // The counter keeps ids distinct when two messages fall in the same millisecond: at 5000 ms,
    // counts 4 and 5 give "d-5000-4" and "d-5000-5".
    seq += 1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::string id = fmt::format("d-{}-{}", ms, seq);
    net.ws(CM{CM::PrivateChat{peer, text, id, reply_id}});
    sent_line(SentLine{view, text, reply, id});
    std::string name = me ? me->name : std::string("You");
    std::string role = me ? me->role.value_or("") : std::string();
    // The id is moved only here, after the network message and the sent line have used it, so all
    // three carry the same one.
    pm_msgs[peer].push_back(Msg::now(std::move(id), my_id, std::move(name), std::move(role), text, {},
                                     std::move(reply), true));
    Contact& entry = contact_mut(peer);
    entry.preview = text;
    entry.last_ts = now_rfc3339();
    // Sorting comes after the new preview and time are set, and entry is not used afterwards,
    // since sorting may move the entries.
    sort_contacts(contacts);
    jump_bottom = true;
}

void App::note_typing() { note_typing(Clock::now()); }

// Limits typing signals to one per conversation within about three seconds. Switching to another
// conversation changes the key, so a signal goes out there at once. Blank text, a missing
// connection and the home view send nothing.
void App::note_typing(TimePoint now) {
    if (trimmed(composer_text).empty() || conn != ConnState::Connected || view.is_home()) return;
    std::string key = typing_key(view);
    if (typing_sent && typing_sent->first == key) {
        // The cast drops the fraction: 2.9 seconds counts as 2 and stays quiet, while 3.0 counts
        // as 3 and sends again.
        auto whole = std::chrono::duration_cast<std::chrono::seconds>(now - typing_sent->second);
        if (whole.count() <= 2) return;
    }
    typing_sent = std::pair{key, now};
    CM::Typing typing;
    // For a room the recipient stays unset.
    if (view.is_pm()) typing.to = view.peer;
    net.ws(CM{typing});
}

// Shows the new text locally first and then sends it, without waiting for an answer. The edit is
// sent even when the line is not in the loaded list.
void App::save_edit() {
    if (!editing) return;
    std::string text = trimmed(editing->second);
    if (text.empty()) return;  // the editor stays open
    // Copied before the reset, which destroys the pair that holds it.
    std::string id = editing->first;
    editing.reset();
    if (view.is_pm()) {
        const std::string peer = view.peer;
        edit_first(pm_msgs[peer], id, text);
        net.ws(CM{CM::EditPrivateMessage{peer, id, text}});
        return;
    }
    edit_first(room_msgs, id, text);
    net.ws(CM{CM::EditMessage{id, text}});
}

// Closes the menu in any view, but sends only from a room or private conversation. The loaded
// message is not changed here.
void App::toggle_reaction(const std::string& message_id, const std::string& emoji) {
    reaction_menu.reset();
    if (view.is_room()) net.ws(CM{CM::Reaction{message_id, emoji}});
    else if (view.is_pm()) net.ws(CM{CM::PrivateReaction{view.peer, message_id, emoji}});
}

// Updates the local set, which submit consults, and sends the resulting state rather than a
// request to flip it.
void App::toggle_mute_user(const std::string& user_id) {
    bool now_muted = !muted.contains(user_id);
    if (now_muted) muted.insert(user_id);
    else muted.erase(user_id);
    net.ws(CM{CM::MuteUser{user_id, now_muted}});
}

// Offers room users before members, so when both hold the same name the room user's entry is kept.
// The query matches anywhere in the lowercased name: "an" finds "Joanna". An empty query accepts
// every non-empty name until the list is full.
std::vector<MentionHit> App::mention_candidates(const std::string& query) const {
    std::string q = unicode_lower(query);
    std::vector<MentionHit> out;
    std::vector<std::string> taken;
    auto offer = [&](MentionHit hit) {
        if (out.size() >= k_mentions || hit.name.empty()) return;
        // Duplicates are judged by exact name and not by id, so two people with one name give a
        // single hit.
        if (std::find(taken.begin(), taken.end(), hit.name) != taken.end()) return;
        if (!q.empty() && unicode_lower(hit.name).find(q) == std::string::npos) return;
        taken.push_back(hit.name);
        out.push_back(std::move(hit));
    };
    for (const auto& u : room_users) offer(MentionHit{u.id, u.name, u.photo_url, u.role});
    for (const auto& m : members)
        offer(MentionHit{fmt::format("db-{}", m.id), m.name, m.photo_url, m.role.value_or("")});
    return out;
}

void App::note_recent_emoji(const std::string& emoji) {
    auto& recent = config.recent_emoji;
    // Removing the emoji first moves a repeated one to the front instead of listing it twice. A
    // new one added to a full list makes 25, and the resize drops the oldest.
    std::erase(recent, emoji);
    recent.insert(recent.begin(), emoji);
    if (recent.size() > k_recent_emoji) recent.resize(k_recent_emoji);
    config.save();
}

void App::save_file(const protocol::FileRef& file) {
    // The dialog resolves folder parts of a suggested name ("../x", "/x",
    // "~/x"): it gets the name the folder save would use.
    auto path = platform::save_file({"Save attachment", net::safe_file_name(file.filename)});
    // Without a chosen path nothing is requested.
    if (!path) return;
    net.rest(net::Rest{net::Rest::SaveFile{file, std::move(*path)}});
}

// Only asks for the path and writes nothing; an empty result means there is no target.
std::optional<std::filesystem::path> App::export_target(const std::string& suggested) {
    return platform::save_file({"Save data", suggested});
}

}  // namespace tarnwick::app
