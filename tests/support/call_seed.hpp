// The service's accounts for a call between two clients: ada (db-1) and
// brook (db-2), contacts of each other, with one STUN server listed.
#pragma once

namespace tarnwick::test {

inline constexpr const char* k_two_callers_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "password": "secret-brook"}
  ],
  "contacts": [{"from": "ada", "to": "brook", "status": "accepted"}],
  "ice_servers": [{"urls": ["stun:127.0.0.1:3478"]}]
})";

}  // namespace tarnwick::test
