#include "call/engine/stack_servers.hpp"

#include <cctype>
#include <string_view>

namespace tarnwick::call::engine {

namespace {

std::string escape(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string relay_protocol_of(std::string_view scheme, std::string_view query) {
    if (scheme == "turns") return "tls";
    if (query.find("transport=tcp") != std::string_view::npos) return "tcp";
    return "udp";
}

}  // namespace

StackServers stack_servers(const std::vector<IceServer>& servers) {
    StackServers out;
    for (const auto& server : servers) {
        for (const auto& url : server.urls) {
            const auto colon = url.find(':');
            if (colon == std::string::npos) continue;
            const std::string_view scheme(url.data(), colon);
            std::string_view rest(url);
            rest.remove_prefix(colon + 1);
            while (rest.starts_with("/")) rest.remove_prefix(1);
            const auto q = rest.find('?');
            const std::string_view query = q == std::string_view::npos ? std::string_view{} : rest.substr(q);
            const std::string_view hostport = rest.substr(0, q);
            if (hostport.empty()) continue;
            if (scheme == "stun" || scheme == "stuns") {
                if (!out.stun) out.stun = std::string(scheme) + "://" + std::string(hostport);
            } else if (scheme == "turn" || scheme == "turns") {
                if (out.turn.empty()) out.relay_protocol = relay_protocol_of(scheme, query);
                std::string entry = std::string(scheme) + "://";
                if (!server.username.empty() || !server.credential.empty()) {
                    entry += escape(server.username) + ":" + escape(server.credential) + "@";
                }
                entry += std::string(hostport) + std::string(query);
                out.turn.push_back(std::move(entry));
            }
        }
    }
    return out;
}

}  // namespace tarnwick::call::engine
