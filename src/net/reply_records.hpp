// The small records in which REST replies arrive where a reply is not one
// of the service's own records, and the two answers of the sign-in's
// requests. Plain data, read by the protocol engine through the field tables
// in reply_records.cpp (a key given twice and out-of-range numbers fail).
#pragma once
#include "call_signal/ice_server.hpp"
#include "protocol/chat_entries.hpp"
#include "protocol/chat_parts.hpp"
#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::net::rest {

struct Created {
    std::int32_t id = 0;  // the new room's id
};
struct Outcome {
    std::string status;  // compared with "accepted"
};
struct Set {
    std::string username;
};
struct Avail {
    bool available = false;
    std::optional<std::string> reason;
};
struct IceAnswer {
    std::vector<call::IceServer> ice_servers;
};
struct PreviewAnswer {
    bool ok = false;
    std::optional<protocol::LinkPreview> preview;
};
struct RoomPage {
    std::vector<protocol::ChatEntry> messages;
    bool has_more = false;
};
struct PmPage {
    std::vector<protocol::PmEntry> messages;
    bool has_more = false;
};
struct Summary {
    std::uint32_t total = 0;
    std::vector<std::int32_t> rooms;
    std::vector<std::string> dms;  // partners' chat user ids
};
struct InviteResult {
    bool emailed = false;
    bool joined = false;
};

const protocol::RecordSpec<Created>& record_spec(protocol::Tag<Created>);
const protocol::RecordSpec<Outcome>& record_spec(protocol::Tag<Outcome>);
const protocol::RecordSpec<Set>& record_spec(protocol::Tag<Set>);
const protocol::RecordSpec<Avail>& record_spec(protocol::Tag<Avail>);
const protocol::RecordSpec<IceAnswer>& record_spec(protocol::Tag<IceAnswer>);
const protocol::RecordSpec<PreviewAnswer>& record_spec(protocol::Tag<PreviewAnswer>);
const protocol::RecordSpec<RoomPage>& record_spec(protocol::Tag<RoomPage>);
const protocol::RecordSpec<PmPage>& record_spec(protocol::Tag<PmPage>);
const protocol::RecordSpec<Summary>& record_spec(protocol::Tag<Summary>);
const protocol::RecordSpec<InviteResult>& record_spec(protocol::Tag<InviteResult>);

}  // namespace tarnwick::net::rest

namespace tarnwick::net::signin {

// The user-name check's answer.
struct Avail {
    bool available = false;
    std::optional<std::string> reason;
};
// A refused password-reset request's answer.
struct Answer {
    std::optional<std::string> error;
};

const protocol::RecordSpec<Avail>& record_spec(protocol::Tag<Avail>);
const protocol::RecordSpec<Answer>& record_spec(protocol::Tag<Answer>);

}  // namespace tarnwick::net::signin
