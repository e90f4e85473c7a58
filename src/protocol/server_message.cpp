// The envelope of a server message: one JSON value per frame, the tag taken
// from "type" (object form) or the first element (array form), the tag table,
// and the hand-over of the remaining members to the kind's reader.
#include "protocol/server_message.hpp"

#include "protocol/server_kinds.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace tarnwick::protocol {
namespace {

// Turns the text of one frame into a message in two stages: the envelope is checked and its tag
// found, then the tag's index picks how the remaining fields are read. The tag table is built at
// compile time from the variant's alternatives, so an index means the same kind in both, and a
// sorted copy serves lookup by text. The full reader parses the whole frame first, while
// frame_kind runs a separate streaming probe that stops at the tag and so can name a frame that is
// broken further on.
template <std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> make_tags(std::index_sequence<I...>) {
    return {std::variant_alternative_t<I, ServerMessage::Kind>::tag...};
}

constexpr auto tags = make_tags(std::make_index_sequence<server_tag_count>{});

struct TagIndex {
    std::string_view tag;
    std::size_t index;
};

// Ordered by text for the binary search in server_kind_index; each entry carries its variant
// index, which sorting would otherwise lose.
constexpr auto sorted_tags = [] {
    std::array<TagIndex, server_tag_count> out{};
    for (std::size_t i = 0; i < server_tag_count; ++i) out[i] = {tags[i], i};
    std::sort(out.begin(), out.end(), [](const TagIndex& a, const TagIndex& b) { return a.tag < b.tag; });
    return out;
}();

// Sorting puts equal tags side by side, so comparing neighbours is enough to find a duplicate.
static_assert(std::adjacent_find(sorted_tags.begin(), sorted_tags.end(),
                                 [](const TagIndex& a, const TagIndex& b) { return a.tag == b.tag; }) ==
                  sorted_tags.end(),
              "every kind needs its own tag");

Error positioned(ReadContext& cx) { return fail(cx.finish()); }

// Reads only as far as the tag: the "type" member of the outer object, or
// the first element of the outer array; stops there.
struct TagProbe : nlohmann::json_sax<nlohmann::json> {
    int depth = 0;
    bool array_form = false;
    bool at_type = false;
    bool first = true;
    std::string tag;

    // Runs for each value before depth changes. Returning false stops the parser at the tag's
    // place even when no string stands there, so {"type":5} ends the probe with an empty tag.
    bool take(bool is_tag_string, string_t* s) {
        bool here = depth == 1 && (array_form ? first : at_type);
        first = false;
        at_type = false;
        if (here && is_tag_string) tag = std::move(*s);
        return !here;  // stop once the tag's place was read
    }
    bool null() override { return take(false, nullptr); }
    bool boolean(bool) override { return take(false, nullptr); }
    bool number_integer(number_integer_t) override { return take(false, nullptr); }
    bool number_unsigned(number_unsigned_t) override { return take(false, nullptr); }
    bool number_float(number_float_t, const string_t&) override { return take(false, nullptr); }
    bool string(string_t& s) override { return take(true, &s); }
    bool binary(binary_t&) override { return take(false, nullptr); }
    bool start_object(std::size_t) override {
        if (!take(false, nullptr)) return false;
        ++depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (!take(false, nullptr)) return false;
        // Has to follow take(), which clears first. For ["Typing","a"] depth goes from 0 to 1 and
        // the next value is taken as the tag; a nested array leaves both flags alone.
        if (depth++ == 0) array_form = first = true;
        return true;
    }
    bool key(string_t& k) override {
        // A "type" key in a nested object comes at depth 2 or more and is passed over.
        at_type = depth == 1 && k == "type";
        return true;
    }
    bool end_object() override { return --depth > 0; }
    bool end_array() override { return --depth > 0; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

std::string_view server_tag(std::size_t index) { return index < server_tag_count ? tags[index] : std::string_view(); }

std::size_t server_kind_index(std::string_view tag) {
    auto it = std::lower_bound(sorted_tags.begin(), sorted_tags.end(), tag,
                               [](const TagIndex& e, std::string_view t) { return e.tag < t; });
    // The search gives the first entry not below the tag, so "Pon" lands on "Pong"; the equality
    // test turns that into unknown.
    return it != sorted_tags.end() && it->tag == tag ? it->index : server_tag_count;
}

std::string_view frame_kind(std::string_view frame) {
    TagProbe probe;
    probe.first = false;
    nlohmann::json::sax_parse(frame.begin(), frame.end(), &probe);
    std::size_t index = server_kind_index(probe.tag);
    // The view comes from the static table, not from probe.tag, which is gone after the return.
    return index < server_tag_count ? server_tag(index) : std::string_view();
}

Result<ServerMessage> read_server_message(std::string_view frame) {
    ParsedText parsed = parse_text(frame);
    ReadContext cx;  // the envelope's errors carry the position in the frame
    cx.text = frame;
    cx.positions = true;
    // Borrows the error held in parsed, so it must stay in place for as long as cx is used.
    cx.text_error = parsed.error ? &*parsed.error : nullptr;

    const Value root = parsed.root();
    std::string tag;
    switch (root.kind()) {
    case Value::Kind::object: {
        std::optional<Member> type;
        for (Member m : root.members()) {
            if (m.key == "type") {
                if (type) {
                    cx.fail("duplicate field `type`", m.key_end);
                    return positioned(cx);
                }
                type = m;
                if (m.value.kind() != Value::Kind::string) {
                    wrong_type(cx, m.value, "variant identifier");
                    return positioned(cx);
                }
            } else if (m.value.kind() == Value::Kind::unfinished || !m.value.complete()) {
                cx.fail_unfinished();
                return positioned(cx);
            }
        }
        if (!root.complete()) {
            cx.fail_unfinished();
            return positioned(cx);
        }
        // Tested after completeness, so a cut-off frame is reported as unfinished and not as
        // lacking its tag.
        if (!type) {
            cx.fail("missing field `type`", root.end());
            return positioned(cx);
        }
        tag = type->value.text();
        // Takes the tag out of root, so that the kind's reader below meets just the kind's own
        // fields.
        parsed.doc.hide(root, type->value);
        break;
    }
    case Value::Kind::array: {
        if (root.size() == 0) {
            if (root.complete()) cx.fail("missing field `type`", root.end());
            else cx.fail_unfinished();
            return positioned(cx);
        }
        const Value first = *root.items().begin();
        if (first.kind() != Value::Kind::string) {
            wrong_type(cx, first, "variant identifier");
            return positioned(cx);
        }
        if (!root.complete()) {
            cx.fail_unfinished();
            return positioned(cx);
        }
        tag = first.text();
        parsed.doc.hide(root, first);
        break;
    }
    case Value::Kind::unfinished:
        cx.fail_unfinished();
        return positioned(cx);
    default:
        wrong_type(cx, root, "internally tagged enum ServerMessage");
        return positioned(cx);
    }
    // Envelope errors win over trailing characters, and these win over field errors. Moving the
    // error out is fine here because cx is not used again.
    if (parsed.error) return fail(std::move(*parsed.error));  // trailing characters

    ReadContext fields;  // a kind's errors carry no position
    ServerMessage msg;
    // An unknown tag gives index 58, which is Other, so it is not an error at this point.
    if (!read_server_kind(server_kind_index(tag), fields, root, msg)) return fail(fields.finish());
    return msg;
}

}  // namespace tarnwick::protocol
