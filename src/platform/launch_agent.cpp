#include "platform/launch_agent.hpp"

#include <cstdint>


namespace tarnwick::platform::autostart {

namespace {

// Length of the well-formed sequence at s[i], or the length of its longest
// valid prefix negated (at least one byte) when it is ill-formed; one U+FFFD
// then stands for that prefix, as the Unicode "maximal subpart" practice says.
int sequence_at(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t c = b(i);
    if (c < 0x80) return 1;
    int len;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else return -1;
    for (int k = 1; k < len; ++k) {
        if (i + k >= s.size()) return -k;
        std::uint8_t t = b(i + k);
        std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (t < l || t > h) return -k;
    }
    return len;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        int n = sequence_at(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        } else {
            out += "\xEF\xBF\xBD";
            i += static_cast<size_t>(-n);
        }
    }
    return out;
}

std::string xml_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string launch_agent_plist(std::string_view bundle_id, std::string_view executable) {
    std::string t;
    t += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    t += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    t += "<plist version=\"1.0\">\n";
    t += "<dict>\n";
    t += "\t<key>Label</key>\n";
    t += "\t<string>" + std::string(bundle_id) + "</string>\n";
    t += "\t<key>ProgramArguments</key>\n";
    t += "\t<array>\n";
    t += "\t\t<string>" + xml_escape(utf8_lossy(executable)) + "</string>\n";
    t += "\t</array>\n";
    t += "\t<key>RunAtLoad</key>\n";
    t += "\t<true/>\n";
    t += "</dict>\n";
    t += "</plist>\n";
    return t;
}

}  // namespace tarnwick::platform::autostart
