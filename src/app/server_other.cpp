// The server messages that change nothing here: call signals (the call
// subsystem hands them to the engine on the network thread) and kinds the
// client does not know. The other
// kinds of contacts, calls, task lists and the account have files of their
// own: server_contacts.cpp, server_calls.cpp, server_tasks.cpp, server_account.cpp.
#include "app/server_reactions.hpp"

namespace tarnwick::app::server {

void react(Scope&, const M::CallSignal&) {}
void react(Scope&, const M::Other&) {}

}  // namespace tarnwick::app::server
