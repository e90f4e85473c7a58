// libFuzzer target for the protocol readers: any bytes go through the server
// message reader and through a record reader, from text and from the
// buffered value. It stops on a crash, a leak, a hang, or a broken rule:
// both readers must agree, malformed text must never read, and error texts
// must be valid UTF-8 (they reach the user).
#include "base/utf8.hpp"
#include "protocol/chat_entries.hpp"
#include "protocol/conversation_records.hpp"
#include "protocol/emoji_records.hpp"
#include "protocol/room_records.hpp"
#include "protocol/server_message.hpp"
#include "protocol/task_records.hpp"
#include "protocol/user_records.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using namespace tarnwick;
using namespace tarnwick::protocol;

void require(bool ok) {
    if (!ok) __builtin_trap();
}

template <class T>
void both_readers(std::string_view text) {
    Result<T> from_text = read_text<T>(text);
    if (!from_text.ok()) require(utf8::valid(from_text.error()));
    Result<Document> buffered = parse_value(text);
    if (!buffered.ok()) {
        require(!from_text.ok());
        return;
    }
    Result<T> from_value = read_buffered<T>(buffered->root());
    require(from_text.ok() == from_value.ok());
    if (from_text.ok()) {
        require(from_text.value() == from_value.value());
    } else {
        require(from_text.error().starts_with(from_value.error()));
    }
}

template <class T>
void record_and_list(std::string_view text) {
    both_readers<T>(text);
    both_readers<std::vector<T>>(text);
}

// One record type per input, picked by its length, keeps runs fast while
// every type still sees every shape of input.
template <class... T>
void one_record(std::string_view text) {
    static constexpr void (*readers[])(std::string_view) = {&record_and_list<T>...};
    readers[text.size() % sizeof...(T)](text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Result<ServerMessage> msg = read_server_message(text);
    if (msg.ok()) {
        require(msg->kind.index() <= server_tag_count);
    } else {
        require(utf8::valid(msg.error()));
    }
    one_record<ChatEntry, PmEntry, FileRef, Reaction, ReplyRef, LinkPreview, UnreadPmItem, ConversationSummary,
                EmojiData, EmojiEntry, UserData, CallPeer, ContactPeer, ContactRow, LoginResponse, UserInfo,
                UserSearchHit, RoomInfo, MemberInfo, RoomFile, TaskList, TaskItem, TaskComment>(text);
    return 0;
}
