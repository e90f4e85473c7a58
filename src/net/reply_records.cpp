/*
 * Defines the tables that tie the JSON keys of small replies to struct members. One macro writes a
 * record_spec overload per struct, chosen by its Tag argument, and serves both namespaces before
 * it is undefined.
 */
#include "net/reply_records.hpp"

namespace tarnwick::net::rest {

using namespace protocol;

// Both tables are static, so the returned reference stays valid after the call. The arguments
// after NAME become the array's initialisers, so a struct with more keys just lists more entries.
#define TARNWICK_SPEC(R, NAME, ...)                                 \
    const RecordSpec<R>& record_spec(Tag<R>) {                      \
        static constexpr Field<R> fields[] = {__VA_ARGS__};         \
        static constexpr RecordSpec<R> spec{NAME, fields};          \
        return spec;                                                \
    }

// The only key here marked as required: the struct's default of 0 could otherwise pass for a real
// room id.
TARNWICK_SPEC(Created, "struct Created", required_field<&Created::id>("id"))
TARNWICK_SPEC(Outcome, "struct Outcome", defaulted_field<&Outcome::status>("status"))
TARNWICK_SPEC(Set, "struct Set", defaulted_field<&Set::username>("username"))
TARNWICK_SPEC(Avail, "struct Avail", defaulted_field<&Avail::available>("available"),
              optional_field<&Avail::reason>("reason"))
TARNWICK_SPEC(IceAnswer, "struct Answer", defaulted_field<&IceAnswer::ice_servers>("ice_servers"))
TARNWICK_SPEC(PreviewAnswer, "struct Answer", defaulted_field<&PreviewAnswer::ok>("ok"),
              optional_field<&PreviewAnswer::preview>("preview"))
TARNWICK_SPEC(RoomPage, "struct Page", defaulted_field<&RoomPage::messages>("messages"),
              defaulted_field<&RoomPage::has_more>("has_more"))
TARNWICK_SPEC(PmPage, "struct Page", defaulted_field<&PmPage::messages>("messages"),
              defaulted_field<&PmPage::has_more>("has_more"))
TARNWICK_SPEC(Summary, "struct Summary", defaulted_field<&Summary::total>("total"),
              defaulted_field<&Summary::rooms>("rooms"), defaulted_field<&Summary::dms>("dms"))
TARNWICK_SPEC(InviteResult, "struct InviteResult", defaulted_field<&InviteResult::emailed>("emailed"),
              defaulted_field<&InviteResult::joined>("joined"))

}  // namespace tarnwick::net::rest

namespace tarnwick::net::signin {

using namespace protocol;

// A type of its own beside rest::Avail, though the fields match; each namespace needs its own
// overload.
TARNWICK_SPEC(Avail, "struct Avail", defaulted_field<&Avail::available>("available"),
              optional_field<&Avail::reason>("reason"))
TARNWICK_SPEC(Answer, "struct Answer", optional_field<&Answer::error>("error"))

#undef TARNWICK_SPEC

}  // namespace tarnwick::net::signin
