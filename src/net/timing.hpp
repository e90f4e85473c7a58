// Every time limit and period of the network client, and the most bytes it
// holds in memory for one transfer, in one place, so tests can shorten them.
// The defaults are the ones the program runs with.
#pragma once
#include <chrono>
#include <cstddef>

namespace tarnwick::net {

struct Timing {
    using ms = std::chrono::milliseconds;
    ms locate{8000};            // the sign-in's locate request, whole exchange
    ms request{30000};          // any other request, so a silent server can't hold a task
    ms stall{60000};            // downloads and uploads: nothing moved for this long ends one
    ms http_connect{10000};     // TCP and TLS set-up of one request
    ms ws_connect{8000};        // one live-connection attempt
    ms keep_alive{5000};        // one Ping per period
    ms silence{15000};          // nothing heard for longer ends the connection; also one write's limit
    ms farewell{250};           // after sign-out: what is queued and the Close frame, at most
    ms backoff_unit{1000};      // reconnect wait per failed attempt, at most 10 units
    ms stable{10000};           // a connection up this long served: the next wait starts at one unit
    std::size_t min_rate = 1024;  // downloads: fewer bytes a second, over each stall period, end one
    std::size_t held_bytes = std::size_t{256} << 20;      // one file held whole: an upload
    std::size_t picture_bytes = std::size_t{16} << 20;    // one picture's download
    std::size_t pictures_held = std::size_t{64} << 20;    // all picture downloads running at once
};

}  // namespace tarnwick::net
