// Reactions to the server messages of contacts, presence, profiles and calls,
// and of task lists, the account and the rest. Each is still empty: the
// message is dropped until its topic is built here.
#include "app/server_reactions.hpp"

namespace tarnwick::app::server {

void react(Scope&, const M::ContactRequest&) {}
void react(Scope&, const M::ContactAccepted&) {}
void react(Scope&, const M::ContactPresence&) {}
void react(Scope&, const M::ContactRemoved&) {}
void react(Scope&, const M::CallIncoming&) {}
void react(Scope&, const M::CallAccepted&) {}
void react(Scope&, const M::CallAnsweredElsewhere&) {}
void react(Scope&, const M::CallRejected&) {}
void react(Scope&, const M::CallBusy&) {}
void react(Scope&, const M::CallEnded&) {}
void react(Scope&, const M::CallSignal&) {}
void react(Scope&, const M::ContactsChanged&) {}
void react(Scope&, const M::UserProfileChanged&) {}
void react(Scope&, const M::ThemeChanged&) {}
void react(Scope&, const M::AccountDeleted&) {}
void react(Scope&, const M::TaskListChanged&) {}
void react(Scope&, const M::TaskListDeleted&) {}
void react(Scope&, const M::TaskCommentAdded&) {}
void react(Scope&, const M::TaskCommentDeleted&) {}
void react(Scope&, const M::TaskNotice&) {}
void react(Scope&, const M::Pong&) {}
void react(Scope&, const M::Other&) {}

}  // namespace tarnwick::app::server
