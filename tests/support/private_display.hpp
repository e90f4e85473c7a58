// An X server of the caller's own (Xvfb), so that the real pointer and keys a
// test sends meet no other test's windows on a shared display.
#pragma once

#include <memory>
#include <string>

#include "support/child_process.hpp"

namespace tarnwick::test {

// Starts the server with a screen of `screen` ("WxH") and gives its display
// (":N"), or an empty text with `error` set. With `end_with_last_client` the
// server ends by itself once its last client has gone.
std::string start_private_display(std::unique_ptr<ChildProcess>& server, const std::string& screen, std::string& error,
                                  bool end_with_last_client = false);

}  // namespace tarnwick::test
