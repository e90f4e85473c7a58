// The reactions of the server-message dispatch to the kinds about contacts,
// presence, profiles, calls, task lists and the account. One overload of
// `react` per kind; the dispatch calls the one that exists for a kind. Each
// changes the state, queues requests or shows notices; none waits.
#pragma once
#include "app/app.hpp"
#include "protocol/server_message.hpp"

namespace tarnwick::app {

using SM = protocol::ServerMessage;

// Contacts, presence and profiles (server_contacts.cpp).
void react(App& app, Context& ctx, const SM::ContactRequest& m);
void react(App& app, Context& ctx, const SM::ContactAccepted& m);
void react(App& app, Context& ctx, const SM::ContactPresence& m);
void react(App& app, Context& ctx, const SM::ContactRemoved& m);
void react(App& app, Context& ctx, const SM::ContactsChanged& m);
void react(App& app, Context& ctx, const SM::UserProfileChanged& m);

// The service's answers about the current call (server_calls.cpp).
void react(App& app, Context& ctx, const SM::CallAccepted& m);
void react(App& app, Context& ctx, const SM::CallAnsweredElsewhere& m);
void react(App& app, Context& ctx, const SM::CallRejected& m);
void react(App& app, Context& ctx, const SM::CallBusy& m);
void react(App& app, Context& ctx, const SM::CallEnded& m);

// Task lists (server_tasks.cpp).
void react(App& app, Context& ctx, const SM::TaskListChanged& m);
void react(App& app, Context& ctx, const SM::TaskListDeleted& m);
void react(App& app, Context& ctx, const SM::TaskCommentAdded& m);
void react(App& app, Context& ctx, const SM::TaskCommentDeleted& m);
void react(App& app, Context& ctx, const SM::TaskNotice& m);

// The account, the theme and the keep-alive (server_account.cpp).
void react(App& app, Context& ctx, const SM::ThemeChanged& m);
void react(App& app, Context& ctx, const SM::AccountDeleted& m);
void react(App& app, Context& ctx, const SM::Pong& m);

}  // namespace tarnwick::app
