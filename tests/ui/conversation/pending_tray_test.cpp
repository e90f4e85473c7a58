// The files waiting above the composer, drawn by the router in the headless
// driver: a chip per file with its name and size, the middle one removed
// keeps the others in order, "Remove all" empties the tray, and a file on
// disk shows its length there (0 B once it is gone).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "support/scratch_dir.hpp"
#include "ui/conversation/pending_tray.hpp"
#include "ui/draw.hpp"

namespace tarnwick {
namespace {

// The content is a real string of that many bytes, so the size on the chip comes from the data and
// no file on disk is needed.
app::Attachment in_memory(std::string name, std::size_t bytes) {
    app::Attachment a;
    a.file.kind = net::Picked::Memory{std::move(name), "application/octet-stream", std::string(bytes, 'x')};
    return a;
}

class PendingTray : public ::testing::Test {
protected:
    // Frames are drawn before a test reads anything, since chip() and find() see just what has
    // been drawn.
    void SetUp() override {
        test::open_general(h);
        h.app.attachments = {in_memory("a.txt", 1023), in_memory("b.bin", 1600), in_memory("c.zip", 1572864)};
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& a : h.app.attachments) out.push_back(a.file.name());
        return out;
    }
    // Null when no such chip was drawn, so assert on it before reading its rect. The entry belongs
    // to the widget log, which later frames refill: look it up again after drawing.
    const ui::kit::WidgetEntry* chip(std::string_view name) {
        for (const auto& e : ui::kit::widget_log())
            if (e.label == name && e.role == ui::kit::Role::Label) return &e;
        return nullptr;
    }
    // Declared before the driver and so destroyed after it, because the driver holds a screen that
    // draws from h.
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(PendingTray, EachFileHasAChipWithItsSizeAndTheMiddleOneGoesAlone) {
    EXPECT_TRUE(d.find("3 file(s) attached \xE2\x80\x94 not sent yet"));
    ASSERT_TRUE(chip("a.txt") && chip("b.bin") && chip("c.zip"));
    // 1023 is one short of a KB and stays in bytes; 1600 / 1024 is 1.56, rounded to a whole 2 KB;
    // 1572864 is exactly 1.5 * 1024 * 1024.
    EXPECT_EQ(chip("a.txt")->value, "1023 B");
    EXPECT_EQ(chip("b.bin")->value, "2 KB");
    EXPECT_EQ(chip("c.zip")->value, "1.5 MB");
    EXPECT_LT(chip("a.txt")->rect.Max.x, chip("b.bin")->rect.Min.x);
    const auto* field = d.find(ui::kit::id_of("composer-field"));
    ASSERT_TRUE(field);
    EXPECT_LT(chip("a.txt")->rect.Max.y, field->rect.Min.y) << "the tray stands above the field";
    // The Remove buttons share one label, so the one for b.bin is told apart by its value.
    const ui::kit::WidgetEntry* remove = nullptr;
    for (const auto& e : ui::kit::widget_log())
        if (e.label == "Remove" && e.value == "b.bin") remove = &e;
    ASSERT_TRUE(remove);
    d.press_at(remove->rect.GetCenter());
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "c.zip"}));
    d.frames(2);
    ASSERT_TRUE(d.click("Remove all"));
    EXPECT_TRUE(h.app.attachments.empty());
    d.frames(2);
    EXPECT_FALSE(d.find("Remove all")) << "an empty tray is not drawn";
}

TEST(PickedSize, AFileOnDiskCountsItsLengthAndAMissingOneNothing) {
    test::ScratchDir dir;
    const auto path = dir.path / "notes.txt";
    test::write_text(path, std::string(2048, 'n'));
    net::Picked file{net::Picked::Path{path}};
    EXPECT_EQ(ui::chat::picked_size(file), 2048);
    // The same Picked is measured again, which shows that the length is read from disk at the call
    // and that a missing file gives 0, not an exception.
    std::filesystem::remove(path);
    EXPECT_EQ(ui::chat::picked_size(file), 0);
}

}  // namespace
}  // namespace tarnwick
