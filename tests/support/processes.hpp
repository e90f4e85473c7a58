// The processes a client started, found by their parent and name.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace tarnwick::test {

std::vector<pid_t> children_named(pid_t parent, const std::string& name);

}  // namespace tarnwick::test
