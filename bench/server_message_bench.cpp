// Reading live frames into typed server messages, beside a plain
// nlohmann::json::parse of the same texts. The mix: room history pages of 50
// lines with attachments, replies and reactions, new chat lines, presence
// and typing, and call signals (ICE candidates and an SDP offer).
// Target: the typed read costs at most twice the plain parse.
#include "protocol/server_message.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using tarnwick::protocol::read_server_message;

// Builds one page as compact JSON text, with the 50 lines numbered first to first + 49. Each field
// depends on the arguments and the line number alone, so repeated runs measure the same bytes.
// history_page(3, 0) holds m0 to m49 and history_page(4, 50) goes on with m50 to m99.
std::string history_page(int room, int first) {
    nlohmann::json lines = nlohmann::json::array();
    for (int i = first; i < first + 50; ++i) {
        nlohmann::json line = {
            {"id", "m" + std::to_string(i)},
            {"ts", "2026-03-0" + std::to_string(1 + i % 9) + "T12:34:56.789Z"},
            {"sender_id", "db-" + std::to_string(100 + i % 7)},
            {"sender_name", "Person " + std::to_string(i % 7)},
            {"sender_role", i % 11 == 0 ? "admin" : "user"},
            {"message", "Line " + std::to_string(i) + " of the conversation, with a few words in it as people write."},
            {"msg_type", ""},
            {"files", nlohmann::json::array()},
            {"reply_to", nullptr},
            {"reactions", nlohmann::json::array()},
            {"edited", i % 13 == 0},
            {"deleted", false},
            {"task_list_id", nullptr},
        };
        if (i % 4 == 0) {
            line["files"].push_back({{"id", 5000 + i}, {"filename", "photo-" + std::to_string(i) + ".jpg"},
                                     {"mime", "image/jpeg"}, {"size", 482113 + i}, {"width", 1600}, {"height", 1200}});
        }
        if (i % 5 == 0) {
            line["reply_to"] = {{"id", "m" + std::to_string(i - 1)}, {"sender_name", "Person 3"},
                                {"excerpt", "The line this one answers, quoted above it"}};
        }
        if (i % 3 == 0) {
            // The four bytes are one UTF-8 character and must stay together: dump() throws on
            // invalid UTF-8.
            line["reactions"].push_back({{"emoji", "\xF0\x9F\x91\x8D"}, {"user_ids", {"db-101", "db-102", "db-103"}}});
        }
        lines.push_back(std::move(line));
    }
    return nlohmann::json{{"type", "RoomHistory"}, {"room_id", room}, {"messages", lines},
                          {"has_more", true}, {"last_read", "2026-03-01T00:00:00Z"}}
        .dump();
}

// Gives 93 frames: 2 history pages, 40 chat lines, 30 presence or typing frames, 20 ICE candidates
// and 1 offer.
std::vector<std::string> realistic_mix() {
    std::vector<std::string> frames;
    frames.push_back(history_page(3, 0));
    frames.push_back(history_page(4, 50));
    for (int i = 0; i < 40; ++i) {
        nlohmann::json chat = {{"type", "UserChat"}, {"id", "db-" + std::to_string(100 + i % 5)},
                               {"message_id", "m" + std::to_string(1000 + i)},
                               {"message", "A new line arrives while the room is open, number " + std::to_string(i)},
                               {"reply_to", nullptr}};
        frames.push_back(chat.dump());
    }
    for (int i = 0; i < 30; ++i) {
        // Ten of the 30 are presence frames (0, 3, up to 27), half of them online, and twenty are
        // typing frames. The user is a number in the first kind and a string in the second.
        if (i % 3 == 0) {
            frames.push_back(nlohmann::json{{"type", "ContactPresence"}, {"user_id", 100 + i}, {"online", i % 2 == 0}}.dump());
        } else {
            frames.push_back(nlohmann::json{{"type", "Typing"}, {"from", "db-" + std::to_string(100 + i)},
                                            {"name", "Person " + std::to_string(i)}, {"room_id", 3}}
                                 .dump());
        }
    }
    for (int i = 0; i < 20; ++i) {
        // The port is the digit 5 joined to 1000 + i, so frame 7 has port 51007. The last part of
        // the address is i itself, which limits this loop to 256 rounds if the addresses are to
        // stay valid.
        nlohmann::json candidate = {
            {"candidate", "candidate:" + std::to_string(842163049 + i) + " 1 udp 1677729535 203.0.113." +
                              std::to_string(i) + " 5" + std::to_string(1000 + i) + " typ srflx raddr 0.0.0.0 rport 0"},
            {"sdpMid", "0"},
            {"sdpMLineIndex", 0},
            {"usernameFragment", "f0aB"}};
        frames.push_back(nlohmann::json{{"type", "CallSignal"}, {"call_id", "c-1-2"}, {"kind", "ice"}, {"data", candidate}}.dump());
    }
    // SDP ends its lines with CR LF. dump() writes these as escapes, so reading the offer includes
    // unescaping 34 line ends.
    std::string sdp = "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
    // The payload types run from 96 to 125, inside the dynamic range that ends at 127.
    for (int i = 0; i < 30; ++i) sdp += "a=rtpmap:" + std::to_string(96 + i) + " opus/48000/2\r\n";
    frames.push_back(nlohmann::json{{"type", "CallSignal"}, {"call_id", "c-1-2"}, {"kind", "offer"},
                                    {"data", {{"type", "offer"}, {"sdp", sdp}}}}
                         .dump());
    return frames;
}

// The frames are built on the first call and kept until the program ends, so both full benchmarks
// read the same texts and may hold the reference.
const std::vector<std::string>& mix() {
    static const std::vector<std::string> frames = realistic_mix();
    return frames;
}

std::size_t total_bytes(const std::vector<std::string>& frames) {
    std::size_t n = 0;
    for (const auto& f : frames) n += f.size();
    return n;
}

// Call this after the timing loop, when state.iterations() is final. An item is one frame, not one
// pass: 10 passes over 93 frames count as 930 items.
void report(benchmark::State& state, const std::vector<std::string>& frames) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes(frames)));
}

void BM_TypedRead(benchmark::State& state) {
    const auto& frames = mix();
    for (auto _ : state) {
        for (const auto& f : frames) {
            auto msg = read_server_message(f);
            // A frame that the typed reader refuses marks the run as an error, so a quick refusal
            // cannot pass for a fast read.
            if (!msg.ok()) state.SkipWithError(msg.error().c_str());
            benchmark::DoNotOptimize(msg);
        }
    }
    report(state, frames);
}
BENCHMARK(BM_TypedRead);

void BM_PlainParse(benchmark::State& state) {
    const auto& frames = mix();
    for (auto _ : state) {
        for (const auto& f : frames) {
            // The parsed value is also destroyed inside the loop, as the typed message is in
            // BM_TypedRead, so both times include freeing the result.
            auto j = nlohmann::json::parse(f);
            benchmark::DoNotOptimize(j);
        }
    }
    report(state, frames);
}
BENCHMARK(BM_PlainParse);

// The small frames alone (no history pages), where fixed costs show most.
std::vector<std::string> small_frames() {
    std::vector<std::string> out;
    for (const auto& f : mix()) {
        // The limit drops the two history pages, whose 50 lines take far more than 4096 bytes, and
        // keeps the SDP offer at about 1 KB. That leaves 91 frames.
        if (f.size() < 4096) out.push_back(f);
    }
    return out;
}

void BM_TypedReadSmall(benchmark::State& state) {
    // The library may call a benchmark function several times to settle the iteration count; the
    // static makes the copy only once.
    static const auto frames = small_frames();
    for (auto _ : state) {
        for (const auto& f : frames) {
            auto msg = read_server_message(f);
            benchmark::DoNotOptimize(msg);
        }
    }
    report(state, frames);
}
BENCHMARK(BM_TypedReadSmall);

void BM_PlainParseSmall(benchmark::State& state) {
    static const auto frames = small_frames();
    for (auto _ : state) {
        for (const auto& f : frames) {
            auto j = nlohmann::json::parse(f);
            benchmark::DoNotOptimize(j);
        }
    }
    report(state, frames);
}
BENCHMARK(BM_PlainParseSmall);

}  // namespace
