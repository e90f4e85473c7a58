/*
 * Splits an upload body into parts by searching for the boundary text that the content type names.
 * parse_multipart walks from one delimiter to the next, reading each part's headers with the help
 * of parameter and copying its bytes, so the parts do not depend on the body afterwards. A
 * malformed body gives no result at all, not the parts read up to that point. find_part then picks
 * a field out of the finished list.
 */
#include "multipart.hpp"

#include <algorithm>
#include <cctype>

namespace local_service {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The value of `key=` in a header's parameters, quoted or not.
std::string parameter(const std::string& header, const std::string& key) {
    // Names are matched in the lower-case copy, so `key` must be lower case. Values are cut from
    // the original at the same offsets, because a boundary or file name must keep its case.
    std::string low = lower(header);
    size_t at = 0;
    while ((at = low.find(key + "=", at)) != std::string::npos) {
        // A whole parameter name, not the end of a longer one ("filename" vs "name").
        if (at > 0 && low[at - 1] != ';' && low[at - 1] != ' ') {
            // Looking for "name" in `form-data; filename="a.txt"` first hits the tail of
            // "filename"; the search goes on behind it.
            at += key.size();
            continue;
        }
        size_t v = at + key.size() + 1;
        if (v < header.size() && header[v] == '"') {
            size_t end = header.find('"', v + 1);
            // A quoted value may contain spaces and semicolons; one without its closing quote
            // counts as empty.
            return end == std::string::npos ? std::string() : header.substr(v + 1, end - v - 1);
        }
        size_t end = header.find_first_of("; ", v);
        return header.substr(v, end == std::string::npos ? std::string::npos : end - v);
    }
    return {};
}

}  // namespace

std::optional<std::vector<FormPart>> parse_multipart(const std::string& content_type, const std::string& body) {
    if (lower(content_type).rfind("multipart/form-data", 0) != 0) return std::nullopt;
    std::string boundary = parameter(content_type, "boundary");
    if (boundary.empty()) return std::nullopt;
    const std::string dash = "--" + boundary;
    size_t at = body.find(dash);
    if (at == std::string::npos) return std::nullopt;
    std::vector<FormPart> parts;
    for (;;) {
        // On each pass `at` stands on the dashes of a delimiter that was found in the body, so
        // stepping over it stays within the body and the compares below cannot throw.
        at += dash.size();
        if (body.compare(at, 2, "--") == 0) return parts;  // the closing boundary
        if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
        at += 2;
        size_t head_end = body.find("\r\n\r\n", at);
        if (head_end == std::string::npos) return std::nullopt;
        FormPart part;
        size_t line = at;
        while (line < head_end) {
            size_t eol = body.find("\r\n", line);
            if (eol == std::string::npos || eol > head_end) eol = head_end;
            std::string h = body.substr(line, eol - line);
            std::string name = lower(h.substr(0, h.find(':')));
            // A header line without a colon gets an empty value and, like any unknown header, is
            // ignored.
            std::string value = h.find(':') == std::string::npos ? "" : h.substr(h.find(':') + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (name == "content-disposition") {
                part.name = parameter(value, "name");
                part.filename = parameter(value, "filename");
            } else if (name == "content-type") {
                part.content_type = value;
            }
            line = eol + 2;
        }
        size_t data = head_end + 4;
        // The line break before a delimiter belongs to the delimiter, not the data: with boundary
        // X, "hi\r\n--X" yields "hi". The search takes that break along, and `next + 2` below
        // steps over it to the dashes.
        size_t next = body.find("\r\n" + dash, data);
        if (next == std::string::npos) return std::nullopt;
        part.data = body.substr(data, next - data);
        parts.push_back(std::move(part));
        at = next + 2;
    }
}

// With repeated names the first part wins. The pointer is good only while the vector lives
// unchanged.
const FormPart* find_part(const std::vector<FormPart>& parts, const std::string& name) {
    for (auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace local_service
