// The Contacts card's one action per frame, and the rules its lists follow:
// the filter's needle, the three groups of "My contacts", a search hit's
// relation to the user and the count of incoming requests. A row records
// an action; the card carries it out after its list has been drawn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/user_records.hpp"

namespace tarnwick::app {
struct App;
}

namespace tarnwick::ui::home {

struct Act {
    struct Request {
        std::string name;  // only for the service's answer notice
        std::int32_t user_id = 0;
    };
    struct Accept {
        std::int32_t contact_id = 0;
    };
    // Declines a request, cancels a sent one or removes a contact.
    struct Remove {
        std::int32_t contact_id = 0;
    };
    // Opens the private conversation with the account.
    struct Message {
        std::string name;
        std::string subtitle;  // empty: the partner's subtitle stays
        std::optional<std::string> photo;
        std::int32_t user_id = 0;
    };
    struct EditNickname {
        std::int32_t contact_id = 0;
        std::string text;
    };
    struct SaveNickname {
        std::int32_t contact_id = 0;
        std::string text;  // as typed
    };
    struct CancelNickname {};
    // Switches to "Find people", taking the filter's text along.
    struct SearchEveryone {};

    using Kind = std::variant<std::monostate, Request, Accept, Remove, Message, EditNickname, SaveNickname,
                              CancelNickname, SearchEveryone>;
    Kind kind;

    bool none() const { return std::holds_alternative<std::monostate>(kind); }
};

// Carries the action out: a request to the service or a change of the state.
void carry_out(app::App& app, const Act& act);

// A query as the lists compare it: trimmed, leading "@" removed.
std::string bare_query(std::string_view text);

// The contact rows whose nickname, name or user name holds the filter (in
// any case), grouped in the service's order; contacts online first.
struct ContactGroups {
    std::vector<const protocol::ContactRow*> requests, contacts, sent;
    bool empty() const { return requests.empty() && contacts.empty() && sent.empty(); }
};
ContactGroups group_contacts(const std::vector<protocol::ContactRow>& rows, std::string_view filter);

bool is_incoming_request(const protocol::ContactRow& row);
std::size_t incoming_requests(const std::vector<protocol::ContactRow>& rows);

// The first contact row of the account `user_id`, if any.
const protocol::ContactRow* relation_of(const std::vector<protocol::ContactRow>& rows, std::int32_t user_id);

}  // namespace tarnwick::ui::home
