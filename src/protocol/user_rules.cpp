// People record rules; see user_rules.hpp.
#include "protocol/user_rules.hpp"

#include "protocol/text_fold.hpp"

#include <fmt/format.h>

namespace tarnwick::protocol {

// Answers questions about roles, reminders and passwords from record values alone; role texts
// match exactly, so "Admin" is no administrator.
bool is_admin_role(std::string_view role) { return role == "admin" || role == "superadmin"; }
bool is_superadmin_role(std::string_view role) { return role == "superadmin"; }

std::string chat_user_id(std::int32_t account) { return fmt::format("db-{}", account); }

bool email_reminder_due(const UserInfo& me, std::int64_t snoozed_until, std::int64_t now) {
    if (!me.email_reminder) return false;
    // An address of spaces only counts as absent.
    if (me.email && !is_blank(*me.email)) return false;
    // Equality is due: a snooze until 100 ends at 100.
    return snoozed_until <= now;
}

bool account_has_password(const UserInfo& me) { return me.has_password.value_or(true); }

}  // namespace tarnwick::protocol
