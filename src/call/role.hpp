// call::Role: which side of a call this client is. The caller sends the
// first offer and is the side that resends offers and restarts ICE.
#pragma once
#include <string_view>

namespace tarnwick::call {

enum class Role { Caller, Callee };

// "Caller" or "Callee", as diagnostics write it.
constexpr std::string_view role_text(Role role) { return role == Role::Caller ? "Caller" : "Callee"; }

}  // namespace tarnwick::call
