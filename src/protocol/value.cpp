// Builds the buffered value from text through nlohmann's SAX interface, with
// a byte counter under the lexer for positions and the depth limit.
#include "protocol/value.hpp"

#include <iterator>
#include <limits>

namespace tarnwick::protocol {
namespace {

// An input iterator that counts the bytes nlohmann's lexer has taken, so the
// SAX callbacks know where in the text they are.
struct CountingIter {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    // A pointer, so that all copies of the iterator advance one shared counter.
    std::size_t* taken = nullptr;

    reference operator*() const { return *at; }
    CountingIter& operator++() {
        ++at;
        ++*taken;
        return *this;
    }
    CountingIter operator++(int) {
        CountingIter old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIter& o) const { return at == o.at; }
    bool operator!=(const CountingIter& o) const { return at != o.at; }
};

// The four whitespace characters of JSON, independent of the C locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// nlohmann's texts read "[json.exception.parse_error.101] parse error at line
// 1, column 2: syntax error while parsing value - invalid literal; last read:
// 'x'". We keep the middle part: the position is ours, and "last read" may
// hold broken UTF-8 from the input.
std::string syntax_detail(const char* what) {
    std::string_view w(what);
    std::size_t col = w.find("column ");
    std::size_t start = col == std::string_view::npos ? std::string_view::npos : w.find(": ", col);
    // Messages without a column, such as the one for number overflow, are kept whole.
    std::string_view detail = start == std::string_view::npos ? w : w.substr(start + 2);
    std::size_t last = detail.find("; last read");
    if (last != std::string_view::npos) detail = detail.substr(0, last);
    return std::string(detail);
}

// Receives the parser's events and writes the value as one flat list of nodes in text order. A
// container is followed directly by its children, a key by its value. In a container's node, span
// holds the index after its last descendant and the number of children; in a text, number text or
// key it holds offset and length in the pool. While a bracket is open its index lies on stack_,
// whose top decides where the next value goes.
class Builder {
public:
    using json = nlohmann::json;
    using Node = Document::Node;
    using Kind = Value::Kind;

    // `taken` is kept by reference and read at each event, so the counter must outlive the
    // builder.
    Builder(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {
        // No more nodes than this fit in the text (a value takes at least two
        // bytes with its separator, an unclosed bracket one), and strings
        // only shrink as escapes resolve: neither ever moves once reserved,
        // and pages never written cost nothing.
        out_.doc.nodes.reserve(text.size() / 2 + 2 + max_depth);
        out_.doc.pool.reserve(text.size());
        out_.doc.nodes.emplace_back();  // the root, unfinished until a value comes
    }

    // Call once, after the parse: the result is moved out. A failed parse still leaves a walkable
    // tree: "[1, [2" gives four nodes, and both arrays get 4 as their end while staying
    // incomplete.
    ParsedText take() {
        // Brackets never closed: their nodes end where the text did.
        for (std::uint32_t at : stack_) nodes().at(at).span.first = size();
        return std::move(out_);
    }

    bool null() { return scalar(Kind::null); }
    bool boolean(bool b) {
        Node& n = place(Kind::boolean);
        if (b) n.flags |= Document::true_flag;
        n.end = static_cast<std::uint32_t>(taken_);
        return true;
    }
    // nlohmann reports integers with a minus sign here and the others through number_unsigned; one
    // that does not fit 64 bits arrives as number_float.
    bool number_integer(json::number_integer_t i) {
        Node& n = place(Kind::integer);
        n.integer = i;
        n.end = number_end();
        return true;
    }
    bool number_unsigned(json::number_unsigned_t u) {
        Node& n = place(Kind::unsigned_);
        n.unsigned_integer = u;
        n.end = number_end();
        return true;
    }
    // The written digits are stored and the double is dropped, so 1.10 keeps its last zero.
    bool number_float(json::number_float_t, const json::string_t& written) {
        Node& n = place(Kind::real);
        n.span = pooled(written);
        n.end = number_end();
        return true;
    }
    bool string(json::string_t& s) {
        Node& n = place(Kind::string);
        n.span = pooled(s);
        // A string ends with its own quote, so the counter is exact here and needs no correction
        // as it does for numbers.
        n.end = static_cast<std::uint32_t>(taken_);
        return true;
    }
    bool binary(json::binary_t&) { return scalar(Kind::null); }  // never produced from JSON text

    // The size argument carries nothing for JSON text; children are counted as they arrive.
    bool start_object(std::size_t) { return open(Kind::object); }
    bool start_array(std::size_t) { return open(Kind::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Members are counted here, by key, and place does not count them again. The value node is
    // added at once, so a key has a node after it even when the text stops there. Repeated keys
    // are kept as separate members.
    bool key(json::string_t& k) {
        ++nodes()[stack_.back()].span.second;
        Node key;
        key.kind = Kind::key;
        key.span = pooled(k);
        key.end = static_cast<std::uint32_t>(taken_);
        nodes().push_back(key);
        nodes().emplace_back();  // its value, unfinished until it is read
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        const Node& root = nodes().front();
        // A finished root with no open bracket means the error lies behind the value. For "12 x"
        // the root ends at 2, the space is skipped, and the message names column 4, the x.
        if (stack_.empty() && root.kind != Kind::unfinished) {
            std::size_t at = root.end;
            while (at < text_.size() && is_space(text_[at])) ++at;
            out_.error = "trailing characters" + position_suffix(text_, at + 1);
        } else {
            out_.error = syntax_detail(ex.what()) + position_suffix(text_, position);
        }
        // Returning false makes the parser stop.
        return false;
    }

private:
    std::vector<Node>& nodes() { return out_.doc.nodes; }
    std::uint32_t size() { return static_cast<std::uint32_t>(nodes().size()); }

    // Stores an offset instead of a pointer, so spans stay right when the document is moved.
    decltype(Node::span) pooled(std::string_view s) {
        decltype(Node::span) span{static_cast<std::uint32_t>(out_.doc.pool.size()), static_cast<std::uint32_t>(s.size())};
        out_.doc.pool.append(s);
        return span;
    }

    // Where the next value goes: the root, the next item, or the value of
    // the key just read (the node after it).
    Node& place(Kind kind) {
        Node* n = nullptr;
        if (stack_.empty()) {
            n = &nodes().front();
        } else if (nodes()[stack_.back()].kind == Kind::array) {
            // Array items are counted here; object members were counted in key().
            ++nodes()[stack_.back()].span.second;
            n = &nodes().emplace_back();
        } else {
            // key() added the value node last and nothing has been added since, so the last node
            // is the one to fill.
            n = &nodes().back();
        }
        n->kind = kind;
        // Right for scalars, which are complete at once; open() clears it again.
        n->flags = Document::complete_flag;
        return *n;
    }

    bool scalar(Kind kind) {
        place(kind).end = static_cast<std::uint32_t>(taken_);
        return true;
    }

    bool open(Kind kind) {
        // Checked before place, so a bracket nested too deep adds no node. The error is set here
        // because a handler that returns false gets no parse_error call.
        if (stack_.size() + 1 > static_cast<std::size_t>(max_depth)) {
            out_.error = "recursion limit exceeded" + position_suffix(text_, taken_);
            return false;
        }
        Node& n = place(kind);
        // The container counts as incomplete until close() sets the flag.
        n.flags = 0;
        n.span = {0, 0};
        stack_.push_back(static_cast<std::uint32_t>(&n - nodes().data()));
        return true;
    }

    bool close() {
        Node& n = nodes()[stack_.back()];
        n.flags |= Document::complete_flag;
        n.end = static_cast<std::uint32_t>(taken_);
        // The end is one past the last descendant: in "[1,[2]]" the nodes are 0 to 3, and both
        // arrays get 4. Document::next uses this to jump over a whole subtree.
        n.span.first = size();
        stack_.pop_back();
        return true;
    }

    // The lexer reads one byte past a number before it knows the number has
    // ended, unless the text ends with the number.
    std::uint32_t number_end() const {
        // For "12" the counter stops at 2, the true end. For "[12]" it has reached 4, also the
        // text's size, but the last byte is no digit, so the end is 3.
        bool at_end = taken_ == text_.size() && !text_.empty() && text_.back() >= '0' && text_.back() <= '9';
        return static_cast<std::uint32_t>(at_end ? taken_ : taken_ - 1);
    }

    std::string_view text_;
    const std::size_t& taken_;
    ParsedText out_;
    std::vector<std::uint32_t> stack_;  // the open brackets' nodes
};

void append_escaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
}

}  // namespace

// Gives the document together with an optional error; also on failure there is at least the root
// node, unfinished if no value came. The byte-order mark is tested first because nlohmann would
// skip it silently.
ParsedText parse_text(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        ParsedText p;
        p.doc.nodes.emplace_back();
        p.error = "expected value, found a byte-order mark" + position_suffix(text, 1);
        return p;
    }
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() / 2) {  // offsets are 32 bits
        ParsedText p;
        p.doc.nodes.emplace_back();
        p.error = "text too long" + position_suffix(text, 0);
        return p;
    }
    std::size_t taken = 0;
    Builder b(text, taken);
    CountingIter first{text.data(), &taken};
    CountingIter last{text.data() + text.size(), &taken};
    // The returned bool is not needed: the builder has recorded a failure in its error.
    nlohmann::json::sax_parse(first, last, &b);
    return b.take();
}

// The strict form: an error drops the partial document that parse_text would hand over.
Result<Document> parse_value(std::string_view text) {
    ParsedText p = parse_text(text);
    if (p.error) return fail(std::move(*p.error));
    // A member of a local is not moved implicitly, so without std::move the document would be
    // copied.
    return std::move(p.doc);
}

// --- views --------------------------------------------------------------------

namespace {

bool is_container(Value::Kind k) { return k == Value::Kind::array || k == Value::Kind::object; }

}  // namespace

// A view is a document pointer and a node index, so the document must outlive it. The accessors
// for booleans and integers do not check the kind; look at kind() first.
Value::Kind Value::kind() const { return doc_->nodes[at_].kind; }
bool Value::complete() const { return doc_->nodes[at_].flags & Document::complete_flag; }
std::size_t Value::end() const { return doc_->nodes[at_].end; }
bool Value::boolean() const { return doc_->nodes[at_].flags & Document::true_flag; }
std::int64_t Value::integer() const { return doc_->nodes[at_].integer; }
std::uint64_t Value::unsigned_integer() const { return doc_->nodes[at_].unsigned_integer; }

std::string_view Value::text() const {
    const Document::Node& n = doc_->nodes[at_];
    // In containers span holds an index and a count, which must not be taken for a place in the
    // pool.
    if (n.kind != Kind::string && n.kind != Kind::real && n.kind != Kind::key) return {};
    return std::string_view(doc_->pool).substr(n.span.first, n.span.second);
}

// Hidden children are not counted, as hide() lowers this number.
std::size_t Value::size() const { return is_container(kind()) ? doc_->nodes[at_].span.second : 0; }

// The first child directly follows its container. Anything but an array gives an empty range, so
// callers may loop without checking the kind.
Value::Items Value::items() const {
    Items out;
    out.doc_ = doc_;
    if (kind() == Kind::array) {
        out.first_ = at_ + 1;
        out.stop_ = doc_->nodes[at_].span.first;
    }
    return out;
}

Value::Members Value::members() const {
    Members out;
    out.doc_ = doc_;
    if (kind() == Kind::object) {
        out.first_ = at_ + 1;
        out.stop_ = doc_->nodes[at_].span.first;
    }
    return out;
}

std::uint32_t Document::next(std::uint32_t at) const {
    return is_container(nodes[at].kind) ? nodes[at].span.first : at + 1;
}

// Marks a direct child as skipped without removing its node, so the indices held by other nodes
// and views stay right. Hiding the same child twice lowers the count once.
void Document::hide(const Value& parent, const Value& child) {
    std::uint32_t at = parent.kind() == Value::Kind::object ? child.at_ - 1 : child.at_;  // a member by its key
    if (nodes[at].flags & hidden_flag) return;
    nodes[at].flags |= hidden_flag;
    --nodes[parent.at_].span.second;
}

namespace {

// The first node from `at` on that is not hidden; `step` finds the next one.
template <class Step>
std::uint32_t visible_from(const Document& doc, std::uint32_t at, std::uint32_t stop, Step step) {
    while (at < stop && (doc.nodes[at].flags & Document::hidden_flag)) at = step(at);
    return at;
}

}  // namespace

Value::Items::iterator Value::Items::begin() const {
    // A default-made range has no document, and an empty container has its end right after itself.
    if (!doc_ || first_ >= stop_) return end();
    const Document* d = doc_;
    return {d, visible_from(*d, first_, stop_, [d](std::uint32_t a) { return d->next(a); }), stop_};
}

Value::Items::iterator& Value::Items::iterator::operator++() {
    const Document* d = doc;
    // next() jumps over the nested nodes of the current item, so only direct children are visited.
    at = visible_from(*d, d->next(at), stop, [d](std::uint32_t a) { return d->next(a); });
    return *this;
}

namespace {

// The key after the member whose key is at `at` (its value follows the key).
std::uint32_t next_member(const Document& doc, std::uint32_t at, std::uint32_t stop) {
    // From a key at 1 whose value is an array ending at 5, the next key is at 5.
    return at + 1 < stop ? doc.next(at + 1) : stop;
}

}  // namespace

Value::Members::iterator Value::Members::begin() const {
    if (!doc_ || first_ >= stop_) return end();
    const Document* d = doc_;
    std::uint32_t stop = stop_;
    return {d, visible_from(*d, first_, stop, [d, stop](std::uint32_t a) { return next_member(*d, a, stop); }), stop};
}

Value::Members::iterator& Value::Members::iterator::operator++() {
    const Document* d = doc;
    std::uint32_t s = stop;
    at = visible_from(*d, next_member(*d, at, s), s, [d, s](std::uint32_t a) { return next_member(*d, a, s); });
    return *this;
}

// Pairs the key with the node after it; the middle field is the byte offset just past the key in
// the text.
Member Value::Members::iterator::operator*() const {
    const Value key(*doc, at);
    return Member{key.text(), doc->nodes[at].end, Value(*doc, at + 1)};
}

std::string position_suffix(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start);
}

// Names a value for error messages. An unfinished node stands where the text stopped before a
// value came, hence "end of text".
std::string describe(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return v.boolean() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::integer: return "integer `" + std::to_string(v.integer()) + "`";
    case Value::Kind::unsigned_: return "integer `" + std::to_string(v.unsigned_integer()) + "`";
    case Value::Kind::real: return "floating point `" + std::string(v.text()) + "`";
    case Value::Kind::string: {
        std::string out = "string \"";
        append_escaped(out, v.text());
        out += '"';
        return out;
    }
    case Value::Kind::array: return "sequence";
    case Value::Kind::object: return "map";
    case Value::Kind::unfinished:
    case Value::Kind::key: return "end of text";
    }
    return "value";
}

// Copies recursively, going no deeper than the nesting of the document. Hidden children are left
// out, since the iterators skip them.
nlohmann::json to_json(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::null:
    case Value::Kind::unfinished:
    case Value::Kind::key: return nullptr;
    case Value::Kind::boolean: return v.boolean();
    case Value::Kind::integer: return v.integer();
    case Value::Kind::unsigned_: return v.unsigned_integer();
    case Value::Kind::real: {
        // Re-read the written text so the number is exactly nlohmann's own.
        nlohmann::json j = nlohmann::json::parse(v.text(), nullptr, false);
        // With exceptions off, a failed parse gives a discarded value, which is no number and
        // turns into null.
        return j.is_number() ? j : nlohmann::json(nullptr);
    }
    case Value::Kind::string: return std::string(v.text());
    case Value::Kind::array: {
        nlohmann::json j = nlohmann::json::array();
        for (Value item : v.items()) j.push_back(to_json(item));
        return j;
    }
    case Value::Kind::object: {
        nlohmann::json j = nlohmann::json::object();
        // Assignment lets the last of repeated keys win: {"a":1,"a":2} gives 2.
        for (Member m : v.members()) j[std::string(m.key)] = to_json(m.value);
        return j;
    }
    }
    return nullptr;
}

}  // namespace tarnwick::protocol
