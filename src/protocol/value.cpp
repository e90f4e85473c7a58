// Builds the buffered value from text through nlohmann's SAX interface, with
// a byte counter under the lexer for positions and the depth limit.
#include "protocol/value.hpp"

#include <iterator>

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

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// nlohmann's texts read "[json.exception.parse_error.101] parse error at line
// 1, column 2: syntax error while parsing value - invalid literal; last read:
// 'x'". We keep the middle part: the position is ours, and "last read" may
// hold broken UTF-8 from the input.
std::string syntax_detail(const char* what) {
    std::string_view w(what);
    std::size_t col = w.find("column ");
    std::size_t start = col == std::string_view::npos ? std::string_view::npos : w.find(": ", col);
    std::string_view detail = start == std::string_view::npos ? w : w.substr(start + 2);
    std::size_t last = detail.find("; last read");
    if (last != std::string_view::npos) detail = detail.substr(0, last);
    return std::string(detail);
}

class Builder {
public:
    using json = nlohmann::json;

    Builder(std::string_view text, const std::size_t& taken) : text_(text), taken_(taken) {
        out_.root.kind = Value::Kind::unfinished;
    }

    ParsedText take() { return std::move(out_); }

    bool null() { return within_budget() && scalar(Value::Kind::null); }
    bool boolean(bool b) {
        if (!within_budget()) return false;
        Value* v = place(Value::Kind::boolean);
        v->boolean = b;
        v->end = taken_;
        return true;
    }
    bool number_integer(json::number_integer_t i) {
        if (!within_budget()) return false;
        Value* v = place(Value::Kind::integer);
        v->integer = i;
        v->end = number_end();
        return true;
    }
    bool number_unsigned(json::number_unsigned_t u) {
        if (!within_budget()) return false;
        Value* v = place(Value::Kind::unsigned_);
        v->unsigned_integer = u;
        v->end = number_end();
        return true;
    }
    bool number_float(json::number_float_t, const json::string_t& written) {
        if (!within_budget()) return false;
        Value* v = place(Value::Kind::real);
        v->text = written;
        v->end = number_end();
        return true;
    }
    bool string(json::string_t& s) {
        if (!within_budget()) return false;
        Value* v = place(Value::Kind::string);
        v->text = std::move(s);
        v->end = taken_;
        return true;
    }
    bool binary(json::binary_t&) { return scalar(Value::Kind::null); }  // never produced from JSON text

    bool start_object(std::size_t) { return open(Value::Kind::object); }
    bool start_array(std::size_t) { return open(Value::Kind::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& k) {
        Value* obj = stack_.back();
        Member m;
        m.key = std::move(k);
        m.key_end = taken_;
        m.value.kind = Value::Kind::unfinished;  // until its value is read
        obj->members.push_back(std::move(m));
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (stack_.empty() && out_.root.kind != Value::Kind::unfinished) {
            std::size_t at = out_.root.end;
            while (at < text_.size() && is_space(text_[at])) ++at;
            out_.error = "trailing characters" + position_suffix(text_, at + 1);
        } else {
            out_.error = syntax_detail(ex.what()) + position_suffix(text_, position);
        }
        return false;
    }

private:
    // Where the next value goes: the root, the next element, or the value of
    // the key just read.
    Value* place(Value::Kind kind) {
        ++placed_;
        Value* v = nullptr;
        if (stack_.empty()) {
            v = &out_.root;
        } else if (stack_.back()->kind == Value::Kind::array) {
            v = &stack_.back()->items.emplace_back();
        } else {
            v = &stack_.back()->members.back().value;
        }
        v->kind = kind;
        return v;
    }

    bool scalar(Value::Kind kind) {
        place(kind)->end = taken_;
        return true;
    }

    // Checked before each value is placed, so the budget is never passed.
    bool within_budget() {
        if (placed_ < max_values) return true;
        out_.error = "more than " + std::to_string(max_values) + " values" + position_suffix(text_, taken_);
        return false;
    }

    bool open(Value::Kind kind) {
        if (!within_budget()) return false;
        if (stack_.size() + 1 > static_cast<std::size_t>(max_depth)) {
            out_.error = "recursion limit exceeded" + position_suffix(text_, taken_);
            return false;
        }
        Value* v = place(kind);
        v->complete = false;
        stack_.push_back(v);
        return true;
    }

    bool close() {
        Value* v = stack_.back();
        v->complete = true;
        v->end = taken_;
        stack_.pop_back();
        return true;
    }

    // The lexer reads one byte past a number before it knows the number has
    // ended, unless the text ends with the number.
    std::size_t number_end() const {
        bool at_end = taken_ == text_.size() && !text_.empty() && text_.back() >= '0' && text_.back() <= '9';
        return at_end ? taken_ : taken_ - 1;
    }

    std::string_view text_;
    const std::size_t& taken_;
    ParsedText out_;
    std::vector<Value*> stack_;
    std::size_t placed_ = 0;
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

ParsedText parse_text(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        ParsedText p;
        p.root.kind = Value::Kind::unfinished;
        p.error = "expected value, found a byte-order mark" + position_suffix(text, 1);
        return p;
    }
    std::size_t taken = 0;
    Builder b(text, taken);
    CountingIter first{text.data(), &taken};
    CountingIter last{text.data() + text.size(), &taken};
    nlohmann::json::sax_parse(first, last, &b);
    return b.take();
}

Result<Value> parse_value(std::string_view text) {
    ParsedText p = parse_text(text);
    if (p.error) return fail(std::move(*p.error));
    return std::move(p.root);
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

std::string describe(const Value& v) {
    switch (v.kind) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return v.boolean ? "boolean `true`" : "boolean `false`";
    case Value::Kind::integer: return "integer `" + std::to_string(v.integer) + "`";
    case Value::Kind::unsigned_: return "integer `" + std::to_string(v.unsigned_integer) + "`";
    case Value::Kind::real: return "floating point `" + v.text + "`";
    case Value::Kind::string: {
        std::string out = "string \"";
        append_escaped(out, v.text);
        out += '"';
        return out;
    }
    case Value::Kind::array: return "sequence";
    case Value::Kind::object: return "map";
    case Value::Kind::unfinished: return "end of text";
    }
    return "value";
}

nlohmann::json to_json(const Value& v) {
    switch (v.kind) {
    case Value::Kind::null:
    case Value::Kind::unfinished: return nullptr;
    case Value::Kind::boolean: return v.boolean;
    case Value::Kind::integer: return v.integer;
    case Value::Kind::unsigned_: return v.unsigned_integer;
    case Value::Kind::real: {
        // Re-read the written text so the number is exactly nlohmann's own.
        nlohmann::json j = nlohmann::json::parse(v.text, nullptr, false);
        return j.is_number() ? j : nlohmann::json(nullptr);
    }
    case Value::Kind::string: return v.text;
    case Value::Kind::array: {
        nlohmann::json j = nlohmann::json::array();
        for (const Value& item : v.items) j.push_back(to_json(item));
        return j;
    }
    case Value::Kind::object: {
        nlohmann::json j = nlohmann::json::object();
        for (const Member& m : v.members) j[m.key] = to_json(m.value);
        return j;
    }
    }
    return nullptr;
}

}  // namespace tarnwick::protocol
