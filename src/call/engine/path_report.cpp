#include "call/engine/path_report.hpp"

#include <cmath>
#include <string_view>

namespace tarnwick::call::engine {

namespace {

std::string text_of(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

const nlohmann::json* entry_of(const nlohmann::json& stats, const std::string& id) {
    if (id.empty()) return nullptr;
    auto it = stats.find(id);
    return it != stats.end() && it->is_object() ? &*it : nullptr;
}

const nlohmann::json* selected_pair(const nlohmann::json& stats) {
    // The stack here leaves the nominated flag out, so the pair is the one
    // its transport names as selected.
    for (const auto& [id, entry] : stats.items()) {
        if (!entry.is_object() || text_of(entry, "type") != "transport") continue;
        if (const auto* pair = entry_of(stats, text_of(entry, "selected-candidate-pair-id"))) return pair;
    }
    for (const auto& [id, entry] : stats.items()) {
        if (!entry.is_object() || text_of(entry, "type") != "candidate-pair") continue;
        auto nominated = entry.find("nominated");
        if (nominated != entry.end() && nominated->is_boolean() && nominated->get<bool>()) return &entry;
    }
    return nullptr;
}

// Which of the two kinds an entry is, is not trusted: this stack writes the
// local candidate as a remote one and the other way round.
nlohmann::json describe(const nlohmann::json& stats, const std::string& id, const std::string& relay_protocol) {
    const auto* entry = entry_of(stats, id);
    if (!entry) return nullptr;
    const auto type = text_of(*entry, "type");
    if (type != "local-candidate" && type != "remote-candidate") return nullptr;
    const auto kind = text_of(*entry, "candidate-type");
    auto protocol = text_of(*entry, "protocol");
    for (auto& c : protocol) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto address = text_of(*entry, "address");
    std::string network = "unspecified";
    if (protocol == "udp" || protocol == "tcp") {
        network = protocol + (address.find(':') != std::string::npos ? "6" : "4");
    }
    // A relayed candidate of ours comes with "none" here; the TURN URL
    // tells how it reaches the relay.
    auto relay = text_of(*entry, "relay-protocol");
    if ((relay.empty() || relay == "none") && kind == "relay") relay = relay_protocol;
    return {{"type", kind}, {"network", network}, {"relay_protocol", relay}};
}

nlohmann::json rtt_ms(const nlohmann::json& stats, const nlohmann::json& pair) {
    auto seconds = [](const nlohmann::json& entry, const char* key) -> std::optional<double> {
        auto it = entry.find(key);
        if (it == entry.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    std::optional<double> rtt = seconds(pair, "current-round-trip-time");
    if (!rtt) {
        // The pair carries no round trip on this stack; RTCP's does.
        for (const auto& [id, entry] : stats.items()) {
            if (entry.is_object() && text_of(entry, "type") == "remote-inbound-rtp") {
                if ((rtt = seconds(entry, "round-trip-time"))) break;
            }
        }
    }
    if (!rtt || !std::isfinite(*rtt)) return nullptr;
    return std::round(*rtt * 1000.0);
}

}  // namespace

nlohmann::json chosen_path(const nlohmann::json& stats, const std::string& relay_protocol) {
    const auto* pair = stats.is_object() ? selected_pair(stats) : nullptr;
    if (!pair) return {{"pair", nullptr}};
    return {{"local", describe(stats, text_of(*pair, "local-candidate-id"), relay_protocol)},
            {"remote", describe(stats, text_of(*pair, "remote-candidate-id"), relay_protocol)},
            {"rtt_ms", rtt_ms(stats, *pair)}};
}

}  // namespace tarnwick::call::engine
