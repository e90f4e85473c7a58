// Small rules over people records: roles, the own chat id, the e-mail
// reminder and how deleting the account is confirmed. Pure.
#pragma once
#include "protocol/user_records.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::protocol {

// "admin" and "superadmin" are administrators; any other text is a user.
bool is_admin_role(std::string_view role);
bool is_superadmin_role(std::string_view role);

// "db-" and the account number: the chat user id of an account.
std::string chat_user_id(std::int32_t account);

// The reminder to add an e-mail address shows when the service asks for it,
// the address is absent or blank, and it is not put off past `now`
// (both in seconds since 1970-01-01 UTC).
bool email_reminder_due(const UserInfo& me, std::int64_t snoozed_until, std::int64_t now);

// Only an explicit false means the account has no password; deleting it is
// then confirmed with the username.
bool account_has_password(const UserInfo& me);

}  // namespace tarnwick::protocol
