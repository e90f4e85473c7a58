// The REST operations by family, one overload per operation; run_rest
// picks the overload for the operation it was given. Each reports through
// emit in the order its family's file gives.
#pragma once
#include "net/rest_task.hpp"

#include <boost/asio/awaitable.hpp>

namespace tarnwick::net {

using Step = boost::asio::awaitable<void>;

// Rooms, members, pins and history (rest_rooms.cpp).
Step run_op(RestTask& t, const Rest::Rooms& op);
Step run_op(RestTask& t, const Rest::RoomMembers& op);
Step run_op(RestTask& t, const Rest::RoomPins& op);
Step run_op(RestTask& t, const Rest::HistorySearch& op);
Step run_op(RestTask& t, const Rest::CreateRoom& op);
Step run_op(RestTask& t, const Rest::InviteByEmail& op);
Step run_op(RestTask& t, const Rest::InviteByUsername& op);
Step run_op(RestTask& t, const Rest::LeaveRoom& op);
Step run_op(RestTask& t, const Rest::RenameRoom& op);
Step run_op(RestTask& t, const Rest::ClearHistory& op);
Step run_op(RestTask& t, const Rest::OlderRoomHistory& op);
Step run_op(RestTask& t, const Rest::OlderPmHistory& op);

// Contacts, users and searches (rest_contacts.cpp).
Step run_op(RestTask& t, const Rest::Contacts& op);
Step run_op(RestTask& t, const Rest::RequestContact& op);
Step run_op(RestTask& t, const Rest::AcceptContact& op);
Step run_op(RestTask& t, const Rest::RemoveContact& op);
Step run_op(RestTask& t, const Rest::SetNickname& op);
Step run_op(RestTask& t, const Rest::SetUsername& op);
Step run_op(RestTask& t, const Rest::UsernameAvailable& op);
Step run_op(RestTask& t, const Rest::UserProfile& op);
Step run_op(RestTask& t, const Rest::ContactSearch& op);
Step run_op(RestTask& t, const Rest::InviteSearch& op);
Step run_op(RestTask& t, const Rest::RoomSearch& op);

// Task lists, items and comments (rest_tasks.cpp).
Step run_op(RestTask& t, const Rest::TaskLists& op);
Step run_op(RestTask& t, const Rest::CreateTaskList& op);
Step run_op(RestTask& t, const Rest::RenameTaskList& op);
Step run_op(RestTask& t, const Rest::DeleteTaskList& op);
Step run_op(RestTask& t, const Rest::AddTask& op);
Step run_op(RestTask& t, const Rest::UpdateTask& op);
Step run_op(RestTask& t, const Rest::DeleteTask& op);
Step run_op(RestTask& t, const Rest::TaskComments& op);
Step run_op(RestTask& t, const Rest::PostComment& op);
Step run_op(RestTask& t, const Rest::DeleteComment& op);

// Files, pictures, link previews, emoji data and call servers (rest_files.cpp,
// uploads in rest_upload.cpp).
Step run_op(RestTask& t, const Rest::RoomFiles& op);
Step run_op(RestTask& t, const Rest::Image& op);
Step run_op(RestTask& t, const Rest::Avatar& op);
Step run_op(RestTask& t, const Rest::SaveFile& op);
Step run_op(RestTask& t, const Rest::Upload& op);
Step run_op(RestTask& t, const Rest::LinkPreview& op);
Step run_op(RestTask& t, const Rest::Emoji& op);
Step run_op(RestTask& t, const Rest::IceServers& op);

// The own account and profile (rest_account.cpp).
Step run_op(RestTask& t, const Rest::UpdateProfile& op);
Step run_op(RestTask& t, const Rest::UploadPhoto& op);
Step run_op(RestTask& t, const Rest::ExportMyData& op);
Step run_op(RestTask& t, const Rest::DeleteAccount& op);
Step run_op(RestTask& t, const Rest::SaveTheme& op);
Step run_op(RestTask& t, const Rest::AcceptTerms& op);
Step run_op(RestTask& t, const Rest::Unread& op);

// The administrators' lists and actions (rest_admin.cpp).
Step run_op(RestTask& t, const Rest::AdminList& op);
Step run_op(RestTask& t, const Rest::AdminDeleteRoom& op);
Step run_op(RestTask& t, const Rest::AdminDeleteUser& op);
Step run_op(RestTask& t, const Rest::AdminExportUser& op);
Step run_op(RestTask& t, const Rest::AdminSetRole& op);
Step run_op(RestTask& t, const Rest::AdminKick& op);

}  // namespace tarnwick::net
