/*
 * Checks the exact JSON text the client message writer produces, and the ids made for messages and
 * calls. One table pairs messages with their expected text and feeds two tests, one comparing the
 * whole output and one the type member. The other writer tests build their own messages to probe
 * escaping, invalid UTF-8, generic JSON values and numbers. Output is mostly compared byte for
 * byte, so member order and the choice between null and an omitted member are part of what is
 * checked. Where exact text is not the point, nlohmann::json parses the output back.
 */
#include "protocol/client_message.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace tarnwick::protocol {
namespace {

using M = ClientMessage;

// A message is built from one of its kinds, never from a bare text.
static_assert(std::is_convertible_v<M::Ping, ClientMessage>);
static_assert(!std::is_convertible_v<const char*, ClientMessage>);

struct Golden {
    ClientMessage message;
    // A view is enough because the rows use string literals, which live as long as the program. A
    // text built at run time would dangle here.
    std::string_view text;
};

// One line per kind, in index order, with null against omitted, negative ids
// and empty lists where a kind has them.
const std::vector<Golden>& goldens() {
    // Built on the first call and then shared by reference. Members of a kind follow the order of
    // its initialisers, but members inside a generic data value come out sorted, so "sdp" precedes
    // "type" although the row lists them the other way round. An absent Typing target is left out,
    // while the other absent optionals are written as null.
    static const std::vector<Golden> table = {
        {M::Join{"Ada"}, R"({"type":"Join","name":"Ada"})"},
        {M::Ping{}, R"({"type":"Ping"})"},
        {M::JoinRoom{5, std::nullopt}, R"({"type":"JoinRoom","room_id":5,"password":null})"},
        {M::JoinRoom{-2147483648, "s3cret"}, R"({"type":"JoinRoom","room_id":-2147483648,"password":"s3cret"})"},
        {M::LeaveRoom{}, R"({"type":"LeaveRoom"})"},
        {M::Chat{"Hello there", std::nullopt}, R"({"type":"Chat","message":"Hello there","reply_to":null})"},
        {M::Chat{"yes", "m-9"}, R"({"type":"Chat","message":"yes","reply_to":"m-9"})"},
        {M::FileMessage{{3, -4}, std::nullopt, std::nullopt},
         R"({"type":"FileMessage","file_ids":[3,-4],"message":null,"reply_to":null})"},
        {M::FileMessage{{}, "see", "m-1"}, R"({"type":"FileMessage","file_ids":[],"message":"see","reply_to":"m-1"})"},
        {M::Reaction{"m-2", "👍"}, R"({"type":"Reaction","message_id":"m-2","emoji":"👍"})"},
        {M::EditMessage{"m-3", "fixed"}, R"({"type":"EditMessage","message_id":"m-3","message":"fixed"})"},
        {M::DeleteMessage{"m-4"}, R"({"type":"DeleteMessage","message_id":"m-4"})"},
        {M::EditPrivateMessage{"db-7", "p-1", "new"},
         R"({"type":"EditPrivateMessage","to":"db-7","message_id":"p-1","message":"new"})"},
        {M::DeletePrivateMessage{"db-7", "p-2"}, R"({"type":"DeletePrivateMessage","to":"db-7","message_id":"p-2"})"},
        {M::PinMessage{"m-5"}, R"({"type":"PinMessage","message_id":"m-5"})"},
        {M::MuteUser{"db-8", true}, R"({"type":"MuteUser","target":"db-8","muted":true})"},
        {M::MuteUser{"guest-1", false}, R"({"type":"MuteUser","target":"guest-1","muted":false})"},
        {M::PrivateChat{"db-7", "hi", "d-1700000000000-1", std::nullopt},
         R"({"type":"PrivateChat","to":"db-7","message":"hi","id":"d-1700000000000-1","reply_to":null})"},
        {M::PrivateChat{"db-7", "hi", std::nullopt, "p-3"},
         R"({"type":"PrivateChat","to":"db-7","message":"hi","id":null,"reply_to":"p-3"})"},
        {M::PrivateFile{"db-7", {11}, std::nullopt, std::nullopt, std::nullopt},
         R"({"type":"PrivateFile","to":"db-7","file_ids":[11],"message":null,"id":null,"reply_to":null})"},
        {M::PrivateReaction{"db-7", "p-4", "❤️"},
         R"({"type":"PrivateReaction","to":"db-7","message_id":"p-4","emoji":"❤️"})"},
        {M::GetPrivateHistory{"db-7"}, R"({"type":"GetPrivateHistory","peer_id":"db-7"})"},
        {M::MarkPrivateRead{"db-7"}, R"({"type":"MarkPrivateRead","peer_id":"db-7"})"},
        {M::Presence{true, std::nullopt}, R"({"type":"Presence","active":true,"ttl_secs":null})"},
        {M::Presence{false, 4294967295u}, R"({"type":"Presence","active":false,"ttl_secs":4294967295})"},
        {M::CallInvite{"db-9", "c-1700000000000-0"}, R"({"type":"CallInvite","to":"db-9","call_id":"c-1700000000000-0"})"},
        {M::CallAccept{"c-1"}, R"({"type":"CallAccept","call_id":"c-1"})"},
        {M::CallReject{"c-1"}, R"({"type":"CallReject","call_id":"c-1"})"},
        {M::CallHangup{"c-1"}, R"({"type":"CallHangup","call_id":"c-1"})"},
        {M::CallSignal{"c-1", "offer", {{"type", "offer"}, {"sdp", "v=0\r\n"}}},
         R"({"type":"CallSignal","call_id":"c-1","kind":"offer","data":{"sdp":"v=0\r\n","type":"offer"}})"},
        {M::CallSignal{"c-1", "ice", nullptr}, R"({"type":"CallSignal","call_id":"c-1","kind":"ice","data":null})"},
        {M::CallDiag{"c-1", "ice_state", {{"state", "failed"}, {"attempt", 2}, {"loss", 0.25}, {"ok", false}}},
         R"({"type":"CallDiag","call_id":"c-1","event":"ice_state","data":{"attempt":2,"loss":0.25,"ok":false,"state":"failed"}})"},
        {M::CallResume{"c-1"}, R"({"type":"CallResume","call_id":"c-1"})"},
        {M::Typing{std::nullopt}, R"({"type":"Typing"})"},
        {M::Typing{"db-7"}, R"({"type":"Typing","to":"db-7"})"},
    };
    return table;
}

TEST(ClientMessageWriter, EveryKindMatchesItsGoldenText) {
    // Holds variant indices, so a kind with two rows, such as JoinRoom, counts once. The final
    // size check then fails when an alternative is added to the variant without a row in the
    // table.
    std::set<std::size_t> kinds_seen;
    for (const auto& [message, text] : goldens()) {
        EXPECT_EQ(to_json_text(message), text);
        kinds_seen.insert(message.kind.index());
    }
    EXPECT_EQ(kinds_seen.size(), std::variant_size_v<ClientMessage::Kind>) << "a kind has no golden text";
}

TEST(ClientMessageWriter, TagIsTheTypeMember) {
    for (const auto& [message, text] : goldens()) {
        const auto parsed = nlohmann::json::parse(text);
        EXPECT_EQ(parsed.at("type").get<std::string>(), tag(message));
        // Parsing cannot show that the tag comes first, since a parsed object does not keep the
        // order of its members, so the raw text is checked for it.
        EXPECT_TRUE(text.starts_with(R"({"type":")")) << text;
    }
}

TEST(ClientMessage, ComparesKindAndFields) {
    EXPECT_EQ(ClientMessage(M::Typing{"db-7"}), ClientMessage(M::Typing{"db-7"}));
    EXPECT_NE(ClientMessage(M::Typing{"db-7"}), ClientMessage(M::Typing{}));
    // Both kinds carry the same call id, so a comparison that looked at the fields alone would
    // call them equal.
    EXPECT_NE(ClientMessage(M::CallAccept{"c-1"}), ClientMessage(M::CallReject{"c-1"}));
    EXPECT_TRUE(ClientMessage(M::Ping{}).is<M::Ping>());
    EXPECT_EQ(ClientMessage(M::Chat{"x", "r"}).get_if<M::Chat>()->reply_to, "r");
}

TEST(ClientMessageWriter, AppendsToWhatTheBufferHolds) {
    // The leading "x" would be lost if the writer assigned to the buffer instead of appending. The
    // second write shows that nothing is put between two messages, so a caller who needs a
    // separator has to add it.
    std::string buffer = "x";
    write_client_message(M::Ping{}, buffer);
    write_client_message(M::LeaveRoom{}, buffer);
    EXPECT_EQ(buffer, R"(x{"type":"Ping"}{"type":"LeaveRoom"})");
}

TEST(ClientMessageWriter, EscapesTextTheWayTheWireExpects) {
    struct Case {
        // An owning string with its own length, because one input contains a zero byte. That row
        // passes the length 5 explicitly; built from the bare literal, the text would end after
        // "nul".
        std::string in;
        // The expected JSON string including its surrounding quotes, ready to be spliced between
        // the fixed parts of a Chat message.
        std::string_view out;
    };
    const Case cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f\x0b", R"("\u0001\u001f\u000b")"},
        {"\x7f", "\"\x7f\""},
        {"a/b</script>", R"("a/b</script>")"},
        {"héllo 日本 😀", R"("héllo 日本 😀")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_json_text(M::Chat{c.in, std::nullopt}),
                  std::string(R"({"type":"Chat","message":)") + std::string(c.out) + R"(,"reply_to":null})")
            << c.in;
    }
}

TEST(ClientMessageWriter, InvalidUtf8BecomesReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    };
    // One replacement covers the longest run that could still begin a valid character. In E2 82
    // the second byte fits, so the pair yields one U+FFFD; in ED A0 80 the byte A0 may not follow
    // ED, so three are written. The literal "a\xff" "b" is split because b would otherwise be read
    // as a further hex digit.
    const Case cases[] = {
        {"a\xff" "b", "a" + fffd + "b"},
        {"\xc3", fffd},                              // cut off at the end
        {"\xc3(", fffd + "("},                       // a lead byte without its continuation
        {"\xe2\x82", fffd},                          // a truncated three-byte sequence is one character
        {"\xe2\x82x", fffd + "x"},
        {"\xc0\xaf", fffd + fffd},                   // overlong forms are never valid
        {"\xed\xa0\x80", fffd + fffd + fffd},        // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\x80\x80", fffd + fffd},                   // stray continuation bytes
        {"ok \xf0\x9f\x98\x80", "ok \xf0\x9f\x98\x80"},  // valid four-byte sequence is kept
    };
    for (const auto& c : cases) {
        std::string text;
        // If the writer throws, text stays empty and the comparison below fails too, but the loop
        // still goes on to the remaining cases.
        EXPECT_NO_THROW(text = to_json_text(M::Reaction{c.in, "x"}));
        EXPECT_EQ(text, R"({"type":"Reaction","message_id":")" + c.out + R"(","emoji":"x"})");
        EXPECT_TRUE(nlohmann::json::accept(text)) << text;
    }
}

// Any text, valid or not, comes out as JSON that reads back; valid UTF-8 reads
// back unchanged.
TEST(ClientMessageWriter, RandomTextAlwaysReadsBack) {
    // The fixed seed repeats the same strings on each run with a given standard library. The
    // distributions are not specified exactly, so another library may draw different ones.
    std::mt19937 rng(20261221);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 24);
    std::uniform_int_distribution<std::uint32_t> cp(0, 0x10FFFF);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes, valid;
        // The length is drawn once, in the loop's initialiser. These raw bytes are usually not
        // valid UTF-8 and are only required to produce text that parses.
        for (int i = len(rng); i > 0; --i) bytes += static_cast<char>(byte(rng));
        for (int i = len(rng); i > 0; --i) {
            std::uint32_t c = cp(rng);
            if (round % 2) c &= 0xFF;  // half the rounds stay near ASCII and its controls
            // Surrogate code points have no valid UTF-8 form, so they are skipped and the string
            // ends up shorter than the length drawn.
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (c < 0x80) {
                valid += static_cast<char>(c);
            } else if (c < 0x800) {
                // Encoded by hand so that the expected text does not depend on the writer under
                // test. For U+00E9, 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
                valid += static_cast<char>(0xC0 | (c >> 6));
                valid += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                valid += static_cast<char>(0xE0 | (c >> 12));
                valid += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                valid += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                valid += static_cast<char>(0xF0 | (c >> 18));
                valid += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                valid += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                valid += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        const auto text = to_json_text(M::EditMessage{bytes, valid});
        // A fatal check, because the parse on the next line would throw on malformed text.
        ASSERT_TRUE(nlohmann::json::accept(text)) << text;
        EXPECT_EQ(nlohmann::json::parse(text).at("message").get<std::string>(), valid);
    }
}

TEST(ClientMessageWriter, InvalidUtf8InsideGenericValuesNeverThrows) {
    // Puts broken bytes in a key, in a value and inside a nested array. By default nlohmann's own
    // dump throws on such strings, so the repair has to reach every depth of the value.
    nlohmann::json data = {{"bad\xff", "x\xc3"}, {"list", {"\xe2\x82", 1}}};
    std::string text;
    EXPECT_NO_THROW(text = to_json_text(M::CallDiag{"c-1", "e", data}));
    EXPECT_EQ(text,
              "{\"type\":\"CallDiag\",\"call_id\":\"c-1\",\"event\":\"e\",\"data\":"
              "{\"bad\xEF\xBF\xBD\":\"x\xEF\xBF\xBD\",\"list\":[\"\xEF\xBF\xBD\",1]}}");
}

TEST(ClientMessageWriter, GenericValuesAreSortedByKeyBytesAtEveryDepth) {
    nlohmann::json inner;
    inner["z"] = 1;
    inner["é"] = 2;  // 0xC3 sorts after every ASCII key
    inner["Z"] = 3;
    // An object inside an array, given as y then b, shows that sorting also goes through arrays.
    inner["a"] = nlohmann::json::array({nlohmann::json{{"y", 1}, {"b", 2}}});
    nlohmann::json data;
    data["second"] = inner;
    data["first"] = -7;
    // The largest unsigned 64-bit value, which would be altered by a detour through a signed
    // integer or a double.
    data["big"] = 18446744073709551615ull;
    // Must be written as 1.0, since a bare 1 would read back as an integer.
    data["half"] = 1.0;
    EXPECT_EQ(to_json_text(M::CallSignal{"c-2", "stats", data}),
              "{\"type\":\"CallSignal\",\"call_id\":\"c-2\",\"kind\":\"stats\",\"data\":"
              "{\"big\":18446744073709551615,\"first\":-7,\"half\":1.0,"
              "\"second\":{\"Z\":3,\"a\":[{\"b\":2,\"y\":1}],\"z\":1,\"é\":2}}}");
}

TEST(ClientMessageWriter, FloatingPointNumbersReadBackExactly) {
    for (double d : {0.1, 1e300, -2.5e-8, 123456789.125}) {
        const auto text = to_json_text(M::CallDiag{"c", "n", d});
        const auto parsed = nlohmann::json::parse(text);
        // Compared for equality, not nearness: 0.1 has no exact binary form, so the writer must
        // print enough digits to recover the same double.
        EXPECT_EQ(parsed.at("data").get<double>(), d) << text;
        EXPECT_TRUE(parsed.at("data").is_number_float()) << text;
    }
}

TEST(ClientIds, MessageAndCallIdsShareOneCounter) {
    std::uint64_t counter = 0;
    // A message id carries the counter after it is raised, a call id the value before. From 0 the
    // calls give d with 1, then c with 1, then d with 3, while the counter goes 1, 2, 3. A message
    // and a call can thus share a number, and the prefix letter keeps them apart.
    EXPECT_EQ(next_message_id(counter, 1700000000123), "d-1700000000123-1");
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(next_call_id(counter, 1700000000124), "c-1700000000124-1");
    EXPECT_EQ(counter, 2u);
    EXPECT_EQ(next_message_id(counter, 1700000000124), "d-1700000000124-3");
    // Two ids in the same millisecond still differ.
    std::uint64_t c2 = 41;
    // The two arguments may be evaluated in either order, but one id gets 42 and the other 43.
    EXPECT_NE(next_message_id(c2, 5), next_message_id(c2, 5));
}

TEST(ClientIds, ClockIdsCarryTheCurrentMilliseconds) {
    std::uint64_t counter = 0;
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const auto id = next_message_id(counter);
    ASSERT_TRUE(id.starts_with("d-"));
    // Takes the digits between the "d-" prefix and the last hyphen. In "d-1700000000123-1" that
    // hyphen is at index 15, so 13 characters are read from index 2.
    const auto ms = std::stoll(id.substr(2, id.rfind('-') - 2));
    EXPECT_GE(ms, before);
    // A wide margin, so that a slow machine does not fail the test.
    EXPECT_LT(ms, before + 60'000);
    EXPECT_TRUE(id.ends_with("-1"));
}

}  // namespace
}  // namespace tarnwick::protocol
