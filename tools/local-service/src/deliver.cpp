/*
 * Hands each queue to the hub and then empties it, so a second call repeats nothing; gone accounts
 * are ended last, after messages and evictions.
 */
#include "deliver.hpp"

namespace local_service {

void deliver(Model& m, Hub& hub, Reply& rep) {
    for (auto& [account, msg] : rep.pushes) hub.to_account(account, msg);
    rep.pushes.clear();
    for (const json& msg : m.broadcasts) hub.to_joined(msg);
    m.broadcasts.clear();
    hub.deliver(m.account_news);
    m.account_news.clear();
    for (auto [room, account] : m.evictions) evict(hub, room, account);
    m.evictions.clear();
    for (int32_t account : m.gone_accounts) end_account(m, hub, account);
    m.gone_accounts.clear();
}

}  // namespace local_service
