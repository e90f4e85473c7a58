// The reactions of App::handle_server, one overload per kind of server
// message, grouped by the file that holds them. Internal to the application
// core: only the dispatch calls them.
#pragma once
#include <string>

#include "app/app.hpp"

namespace tarnwick::app::server {

// What every reaction sees: the state, the window, and the own chat user id
// as it was when the message arrived.
struct Scope {
    App& app;
    Context& ctx;
    const std::string my_id;
};

using M = protocol::ServerMessage;

// Rooms and their messages (server_rooms.cpp).
void react(Scope& s, const M::Connected& m);
void react(Scope& s, const M::Users& m);
void react(Scope& s, const M::UserJoined& m);
void react(Scope& s, const M::UserLeft& m);
void react(Scope& s, const M::RoomJoinSuccess& m);
void react(Scope& s, const M::RoomJoinError& m);
void react(Scope& s, const M::RoomLeft& m);
void react(Scope& s, const M::RoomHistory& m);
void react(Scope& s, const M::UserChat& m);
void react(Scope& s, const M::UserFile& m);
void react(Scope& s, const M::ReactionUpdate& m);
void react(Scope& s, const M::MessageEdited& m);
void react(Scope& s, const M::MessageDeleted& m);
void react(Scope& s, const M::PinsUpdated& m);
void react(Scope& s, const M::RoomActivity& m);
void react(Scope& s, const M::RoomInvited& m);
void react(Scope& s, const M::Kicked& m);
void react(Scope& s, const M::YouWereMuted& m);
void react(Scope& s, const M::RoomRead& m);
void react(Scope& s, const M::RoomsChanged& m);
void react(Scope& s, const M::RoomDeleted& m);
void react(Scope& s, const M::RoomCleared& m);
void react(Scope& s, const M::RoomMembersChanged& m);
void react(Scope& s, const M::Typing& m);
void react(Scope& s, const M::TaskListPosted& m);

// Private conversations (server_pm.cpp).
void react(Scope& s, const M::PrivateMessageEdited& m);
void react(Scope& s, const M::PrivateMessageDeleted& m);
void react(Scope& s, const M::CallLogged& m);
void react(Scope& s, const M::UserPrivateMessage& m);
void react(Scope& s, const M::UserPrivateFile& m);
void react(Scope& s, const M::PrivateReactionUpdate& m);
void react(Scope& s, const M::PrivateHistory& m);
void react(Scope& s, const M::UnreadPrivateNotifications& m);
void react(Scope& s, const M::RecentConversations& m);
void react(Scope& s, const M::PrivateMessageSent& m);
void react(Scope& s, const M::PrivateRead& m);
void react(Scope& s, const M::SendRejected& m);

// Contacts, profiles and calls; task lists, the account and the rest
// (server_other.cpp).
void react(Scope& s, const M::ContactRequest& m);
void react(Scope& s, const M::ContactAccepted& m);
void react(Scope& s, const M::ContactPresence& m);
void react(Scope& s, const M::ContactRemoved& m);
void react(Scope& s, const M::CallIncoming& m);
void react(Scope& s, const M::CallAccepted& m);
void react(Scope& s, const M::CallAnsweredElsewhere& m);
void react(Scope& s, const M::CallRejected& m);
void react(Scope& s, const M::CallBusy& m);
void react(Scope& s, const M::CallEnded& m);
void react(Scope& s, const M::CallSignal& m);
void react(Scope& s, const M::ContactsChanged& m);
void react(Scope& s, const M::UserProfileChanged& m);
void react(Scope& s, const M::ThemeChanged& m);
void react(Scope& s, const M::AccountDeleted& m);
void react(Scope& s, const M::TaskListChanged& m);
void react(Scope& s, const M::TaskListDeleted& m);
void react(Scope& s, const M::TaskCommentAdded& m);
void react(Scope& s, const M::TaskCommentDeleted& m);
void react(Scope& s, const M::TaskNotice& m);
void react(Scope& s, const M::Pong& m);
void react(Scope& s, const M::Other& m);

}  // namespace tarnwick::app::server
