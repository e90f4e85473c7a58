// A tray host for tests: keeps the icon it was asked for and hands the test
// the sending ends of the icon's event queues.
#pragma once
#include "platform/tray.hpp"

#include <optional>
#include <string>

namespace tarnwick::test {

class FakeTrayHost final : public platform::TrayHost {
public:
    std::optional<std::string> failure;        // set: create() fails with it
    std::optional<platform::TrayIconSpec> spec;  // what create() was given
    Sender<platform::TrayMenuEvent> menu;
    Sender<platform::TrayIconEvent> icon;

    platform::TrayCreation create(const platform::TrayIconSpec& s) override {
        spec = s;
        if (failure) return {std::nullopt, *failure};
        auto [mtx, mrx] = make_channel<platform::TrayMenuEvent>();
        auto [itx, irx] = make_channel<platform::TrayIconEvent>();
        menu = std::move(mtx);
        icon = std::move(itx);
        return {platform::CreatedTray{std::make_unique<platform::TrayIcon>(), std::move(mrx), std::move(irx)}, ""};
    }
};

}  // namespace tarnwick::test
