// Each card in each palette, narrow and wide, as screenshots under the
// screenshot folder (card-<card>-<palette>-<width>.png), with the card's
// measures checked on its button where the two widths differ.
#include <gtest/gtest.h>

#include "support/rig.hpp"

namespace tarnwick {
namespace {

const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Nameless Nell", "username": "nell_tmp", "email": "nell@example.test", "password": "secret-nell"}
  ]
})";

constexpr const char* k_palettes[] = {"midnight", "light", "graphite", "paper"};

struct Width {
    const char* name;
    int pixels;
    float content;  // C: min(width - 32 or 48, 400) - 2P
};
constexpr Width k_widths[] = {{"narrow", 560, 356}, {"wide", 1180, 332}};

// Shoots the card now shown in every palette and width; `button` is the
// full-width button whose width must be the content width.
void shoot(test::RigClient& c, const std::string& card, const std::string& button) {
    for (const Width& w : k_widths) {
        ASSERT_TRUE(c.size(w.pixels, 780)) << w.name;
        auto b = c.control(button);
        ASSERT_TRUE(b) << card << " has no " << button;
        EXPECT_NEAR(b->x1 - b->x0, w.content, 0.5f) << card << " " << w.name;
        EXPECT_NEAR((b->x0 + b->x1) / 2, w.pixels / 2.f, 1.f) << card << " is not centred";
        for (const char* palette : k_palettes) {
            ASSERT_TRUE(c.theme(palette));
            EXPECT_TRUE(c.shot("card-" + card + "-" + palette + "-" + w.name)) << card << " " << palette;
        }
    }
}

TEST(CardScreenshots, EveryCardInEveryPaletteNarrowAndWide) {
    test::RigWorld world(k_seed);
    ASSERT_TRUE(world.error.empty()) << world.error;
    auto c = world.client("ada");
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->sign_in("ada", "wrong"));
    ASSERT_TRUE(c->wait("Invalid email or password."));
    shoot(*c, "sign-in", "Sign in");

    ASSERT_TRUE(c->click("Sign up"));
    ASSERT_TRUE(c->wait_screen("sign-up"));
    shoot(*c, "sign-up", "Sign up");

    ASSERT_TRUE(c->size(1180, 1100));  // the footer's link below the fold
    ASSERT_TRUE(c->click("Sign in"));
    ASSERT_TRUE(c->wait_screen("sign-in"));
    ASSERT_TRUE(c->click("Forgot password?"));
    ASSERT_TRUE(c->wait_screen("reset-password"));
    shoot(*c, "reset-password", "Send reset link");

    world.service->with_model([](local_service::Model& m) { m.find_username("nell_tmp")->username.clear(); });
    auto nell = world.client("nell");
    ASSERT_TRUE(nell->wait_screen("sign-in"));
    ASSERT_TRUE(nell->sign_in("nell@example.test", "secret-nell"));
    ASSERT_TRUE(nell->wait_screen("pick-username"));
    ASSERT_TRUE(nell->click_id("pick-username"));
    ASSERT_TRUE(nell->type("ada"));
    ASSERT_TRUE(nell->wait("That username is taken."));
    shoot(*nell, "pick-username", "Continue");
}

}  // namespace
}  // namespace tarnwick
