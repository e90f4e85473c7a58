// A day in the life: two real clients, each its own process and window under
// Xvfb against the local service, go once through one path of every area.
// Erin signs up and Ada signs in; Erin asks Ada to be a contact and Ada
// accepts; Erin writes to Ada, whose list marks the conversation unread until
// she opens it, and after a restart of Ada's client it is still read and its
// history is there; in General Erin writes, Ada replies, Erin reacts, Ada
// attaches a file and pins a message; Ada makes a task list and gives Erin a
// task; Ada calls Erin and each hears the other; Ada, the super-administrator,
// makes Erin an administrator; Erin changes her theme, closes the window to
// the tray and opens it again, and signs out.
// Typing and most clicks are real X11 pointer and key events; the rig opens
// conversations as the lists would, rests the pointer on a message for its
// toolbar and answers the file chooser.
// The test stops at the first thing a user would notice, naming the step,
// and leaves a screenshot of each step (day-<nn>-<step>-<who>.png).
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "config/config.hpp"
#include "support/fake_tray_watcher.hpp"
#include "support/rig.hpp"
#include "support/rig_toolbar.hpp"
#include "support/screenshot.hpp"
#include "support/session_bus.hpp"
#include "support/sound_server.hpp"
#include "support/x_input.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using ui::kit::id_of;

// Spelled out as UTF-8 bytes, so it does not depend on the source file's encoding. The same string
// finds the entry Erin picks and the chip that then shows at Ada.
const std::string k_thumbs = "\xF0\x9F\x91\x8D";

// Ada runs the service's people; General has the morning's first line.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada",
     "role": "superadmin"}
  ],
  "rooms": [{"id": 1, "name": "General", "owner": "ada"}],
  "messages": [
    {"room": 1, "from": "ada", "id": "m-morning", "ts": "2026-12-20T08:00:00Z", "text": "Good morning, everyone."}
  ]
})";

constexpr const char* k_size = "1400x900";  // the dashboard's three columns

// One fixture carries the whole day: the steps share the two clients, the service and the
// screenshot counter, and each starts from the screens and data the one before left. They cannot
// be reordered or run alone.
class DayInTheLife : public ::testing::Test {
protected:
    // The service and the X display are required. Sound and tray are not: where one is missing its
    // pointer stays null, and the steps that use it leave out those checks.
    void SetUp() override {
        ASSERT_TRUE(world.error.empty()) << world.error;
        ASSERT_TRUE(x.ok()) << "no X display, or it lacks XTest";
        // If the sound server does not start, the reason is kept in no_sound for the call step to
        // print.
        sound = test::SoundServer::start({"ada-mic", "ada-speaker", "erin-mic", "erin-speaker"}, no_sound);
        if (!bus.address.empty()) {
            tray = std::make_unique<test::FakeTrayWatcher>(bus.address);
            // A host that failed is dropped, so a tray pointer that is set means one that works.
            if (!tray->ok()) tray.reset();
        }
    }

    // A client playing into its own speaker and recording its own
    // microphone; Erin's also shows an icon in the tray.
    std::unique_ptr<test::RigClient> start(const std::string& name) {
        std::map<std::string, std::string> env;
        // A client records from the monitor of its microphone device: what the test plays into
        // "ada-mic" comes out there as Ada's voice.
        if (sound) env = sound->client_env(name + "-speaker", name + "-mic.monitor");
        if (name == "erin" && tray) env["DBUS_SESSION_BUS_ADDRESS"] = bus.address;
        auto c = world.client(name, k_size, env);
        // EXPECT, since this function returns a value; the steps check the pointer again
        // themselves before they use it.
        EXPECT_TRUE(c && c->process().started()) << name << "'s client did not start";
        return c;
    }

    // A screenshot of `c` for this step, in the order of the day.
    void snap(test::RigClient& c, const std::string& who, const std::string& step) {
        // The counter goes up before the name is made, so the first picture is day-01, and both
        // clients share the one numbering. A failure here returns from this helper only; the step
        // runs on, and the test stops after it.
        ASSERT_TRUE(c.shot(fmt::format("day-{:02}-{}-{}", ++shots_, step, who))) << "no screenshot of " << step;
    }
    // Uses the counter as it stands, so it names the picture just taken and only if `who` and
    // `step` are repeated exactly. After one more snap the same arguments give a file that does
    // not exist.
    std::string last_shot(const std::string& who, const std::string& step) const {
        return fmt::format("{}/day-{:02}-{}-{}.png", test::screenshot_dir(), shots_, step, who);
    }

    // A person's click on the control with this label (or widget id word),
    // once it is drawn.
    bool press(test::RigClient& c, const std::string& label) {
        // True means the click was sent, not that it did anything; callers wait for what it should
        // bring about. False means the label did not appear in time or no control carries it.
        if (!c.wait(label, 10s)) return false;
        auto w = c.control(label);
        if (!w) return false;
        x.click(c, *w);
        return true;
    }
    bool press_id(test::RigClient& c, const std::string& word) {
        auto w = drawn(c, word);
        if (!w) return false;
        x.click(c, *w);
        return true;
    }
    // The widget with this id word once it is drawn (a click before may
    // still be on its way to the window).
    static std::optional<test::RigWidget> drawn(test::RigClient& c, const std::string& word) {
        std::optional<test::RigWidget> w;
        // A hundred tries with a pause of 100 ms between them, so about ten seconds before giving
        // up.
        for (int i = 0; i < 100 && !w; ++i) {
            w = c.widget_id(word);
            // A label that no screen shows, so the wait runs for its full time. It serves as a
            // pause.
            if (!w) c.wait("~never~", 100ms);
        }
        return w;
    }
    void press_at(test::RigClient& c, const test::RigWidget& w) { x.click(c, w); }
    // Clicks into a field and types into it with the keyboard.
    bool fill(test::RigClient& c, const std::string& field, const std::string& text) {
        // The click has to come first: typing names no client, so the keys go to whichever window
        // and field have the focus. With two clients open they would otherwise land in the wrong
        // one.
        if (!drawn(c, field) || !x.click_into(c, field)) return false;
        x.type(text);
        return true;
    }
    // Types a line into the composer and sends it with Enter.
    bool say(test::RigClient& c, const std::string& text) {
        if (!fill(c, "composer-field", text)) return false;
        x.enter();
        return true;
    }

    // Frames of `c` until `done` holds; false after the limit.
    static bool until(test::RigClient& c, const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        // A fixed point in time and not a count of rounds, so a slow condition does not stretch
        // the limit.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            c.wait("~never~", 100ms);
        }
        // Asked once more after the limit, so a condition that came true during the last pause
        // still counts.
        return done();
    }
    static std::optional<test::RigWidget> find(test::RigClient& c, const std::function<bool(const test::RigWidget&)>& f) {
        // The first match in the log's order wins; a condition that fits several widgets gives
        // only one of them.
        for (const auto& w : c.log())
            if (f(w)) return w;
        return std::nullopt;
    }
    static std::optional<test::RigWidget> with_id(test::RigClient& c, unsigned id) {
        return find(c, [&](const test::RigWidget& w) { return w.id == id; });
    }

    // The service hands out Erin's number when she signs up, so it is looked up by her user name.
    // It is 0 as long as she has no account.
    std::int32_t erin_id() {
        std::int32_t id = 0;
        world.service->with_model([&](local_service::Model& m) {
            for (const auto& a : m.accounts)
                if (a.username == "erin") id = a.id;
        });
        return id;
    }
    // Her name as the service writes it in frames and conversations, such as "db-2" for number 2.
    // It reads the model each time, so it must not be called from within a block that is already
    // holding the model or matching frames.
    std::string erin_chat() { return "db-" + std::to_string(erin_id()); }

    // The accent-coloured pixels of the unread dot on a conversation row of
    // the last screenshot (the dot sits at the row's right, below its time).
    int unread_dot_colour(const test::RigWidget& row, const std::string& png) {
        // The dot is looked for in a box 10 by 10: for a row ending at x = 400 with its middle at
        // y = 130, from 381 to 391 across and 135 to 145 down.
        const int x1 = static_cast<int>(row.x1), cy = static_cast<int>((row.y0 + row.y1) / 2);
        return test::colourful_pixels(png, x1 - 19, cy + 5, x1 - 9, cy + 15);
    }

    // Declared in the order they have to run; only assign_the_task is not called by the test
    // itself but by a_task_list.
    void sign_up_and_sign_in();
    void contact_request_accepted();
    void private_conversation_with_read_marks();
    void history_after_a_restart();
    void a_room_with_reply_reaction_attachment_and_pin();
    void a_task_list();
    void assign_the_task(std::int32_t task);
    void a_call_heard_both_ways();
    void a_role_change();
    void a_theme_change();
    void close_to_the_tray_and_open_again();
    void sign_out();

    // Members are built in this order and destroyed in reverse. The input needs the world's
    // display, so it comes after the world; the clients come last, so they are gone before the
    // sound, the tray and the service they use.
    const test::SessionBus& bus = test::private_session_bus();
    test::RigWorld world{k_seed};
    test::XInput x{world.display};
    std::unique_ptr<test::FakeTrayWatcher> tray;
    std::unique_ptr<test::SoundServer> sound;
    std::string no_sound;
    std::unique_ptr<test::RigClient> ada, erin;
    int shots_ = 0;
};

void DayInTheLife::sign_up_and_sign_in() {
    SCOPED_TRACE("step: sign up and sign in");
    erin = start("erin");
    ASSERT_TRUE(erin && erin->wait_screen("sign-in")) << "Erin sees no sign-in screen";
    // The same label is pressed twice in this step: here it leads from the sign-in screen to the
    // form, further down it sends the form.
    ASSERT_TRUE(press(*erin, "Sign up"));
    ASSERT_TRUE(erin->wait_screen("sign-up")) << "Sign up does not open the form";
    ASSERT_TRUE(fill(*erin, "sign-up-name", "Erin Wood")) << "the name field takes no click";
    ASSERT_TRUE(fill(*erin, "sign-up-username", "erin"));
    ASSERT_TRUE(erin->wait("Available")) << "the user name is not checked";
    ASSERT_TRUE(fill(*erin, "sign-up-email", "erin@example.test"));
    ASSERT_TRUE(fill(*erin, "sign-up-password", "quiet-river-7"));
    ASSERT_TRUE(fill(*erin, "sign-up-confirm", "quiet-river-7"));
    // The box is found by its role, so the wording of the terms does not matter; this takes it to
    // be the first check box on the screen.
    auto terms = find(*erin, [](const test::RigWidget& w) { return w.role == "checkbox"; });
    ASSERT_TRUE(terms) << "no box to accept the terms";
    press_at(*erin, *terms);
    // A real click takes a moment to arrive, and `terms` still holds the state from before it. The
    // box is therefore read anew each round.
    ASSERT_TRUE(until(*erin, [&] {
        auto t = find(*erin, [](const test::RigWidget& w) { return w.role == "checkbox"; });
        return t && t->value == "on";
    })) << "the terms box does not tick";
    snap(*erin, "erin", "sign-up");
    ASSERT_TRUE(press(*erin, "Sign up"));
    ASSERT_TRUE(erin->wait_screen("home", 20s)) << "signing up does not land Erin signed in";
    ASSERT_TRUE(erin->wait("Find people")) << "the home screen lacks the contacts";
    // Later steps build the name of Erin's conversation from this number; with 0 they would look
    // for "db-0".
    ASSERT_NE(erin_id(), 0) << "the service has no account for Erin";
    snap(*erin, "erin", "signed-up");

    ada = start("ada");
    ASSERT_TRUE(ada && ada->wait_screen("sign-in"));
    ASSERT_TRUE(fill(*ada, "sign-in-email", "ada"));
    x.enter();
    // Return in the first field moves on and does not sign in. The password may only be typed once
    // its field has the focus, or its first letters would end up in the name.
    ASSERT_TRUE(ada->wait_focus("sign-in-password", 10s)) << "Return does not move on to the password";
    x.type("secret-ada");
    x.enter();
    ASSERT_TRUE(ada->wait_screen("home", 20s)) << "Ada cannot sign in";
    ASSERT_TRUE(ada->wait("General")) << "Ada's home lists no rooms";
    snap(*ada, "ada", "signed-in");
}

void DayInTheLife::contact_request_accepted() {
    SCOPED_TRACE("step: a contact request accepted");
    ASSERT_TRUE(press(*erin, "Find people"));
    ASSERT_TRUE(fill(*erin, "contact-find", "@ada"));
    // Ada is user 1 in the seed. The same row id serves for the search result here and for the
    // contact at the end of the step.
    const unsigned ada_row = id_of(id_of("contact-row"), "", 1);
    ASSERT_TRUE(until(*erin, [&] { return with_id(*erin, ada_row).has_value(); })) << "the search does not find Ada";
    ASSERT_TRUE(press(*erin, "Send contact request"));
    ASSERT_TRUE(erin->wait("Request sent to Ada Lovelace.")) << "no word that the request went";

    ASSERT_TRUE(ada->wait("Contact request")) << "Ada is not told of the request";
    snap(*ada, "ada", "contact-request");
    ASSERT_TRUE(press_id(*ada, "requests-pill"));
    ASSERT_TRUE(ada->wait("Contact requests")) << "the pill does not open the requests";
    // The seed has no contacts, so the first relation in the model is the request just sent. Its
    // number is part of the Accept button's id.
    std::int32_t relation = 0;
    world.service->with_model([&](local_service::Model& m) {
        if (!m.contacts.empty()) relation = m.contacts.front().id;
    });
    const unsigned accept = id_of(id_of("contact-requests"), "accept", relation);
    ASSERT_TRUE(until(*ada, [&] { return with_id(*ada, accept).has_value(); })) << "the request has no Accept";
    snap(*ada, "ada", "contact-requests");
    press_at(*ada, *with_id(*ada, accept));
    ASSERT_TRUE(ada->wait_gone("Contact request")) << "the request stays after it was accepted";
    ASSERT_TRUE(press(*erin, "My contacts"));
    // The id alone would not do, as Ada's search result had the same one; the role and the plain
    // name are asked for too.
    ASSERT_TRUE(until(*erin, [&] {
        auto r = with_id(*erin, ada_row);
        return r && r->role == "button" && r->label == "Ada Lovelace";
    })) << "Erin does not list Ada among her contacts";
    snap(*erin, "erin", "contact-accepted");
}

void DayInTheLife::private_conversation_with_read_marks() {
    SCOPED_TRACE("step: a private conversation with read marks");
    ASSERT_TRUE(erin->open_pm("db-1"));
    ASSERT_TRUE(erin->wait_screen("conversation"));
    ASSERT_TRUE(say(*erin, "Are you free for a call at four?")) << "Erin's composer takes no click";
    ASSERT_TRUE(erin->wait("Are you free for a call at four?")) << "Erin's line is not shown";

    // Ada, on her home screen, sees the conversation marked unread.
    const unsigned row = id_of(id_of("conversation-row"), erin_chat());
    // Conversation rows are told apart by the other person's name in the service, such as "db-2",
    // and not by the bare number that contact rows use.
    ASSERT_TRUE(until(*ada, [&] { return with_id(*ada, row).has_value(); })) << "Ada's list lacks the conversation";
    snap(*ada, "ada", "unread");
    auto unread = with_id(*ada, row);
    ASSERT_TRUE(unread);
    // More than 10 coloured pixels in the box mean a dot. After the restart at most 2 are allowed,
    // so a stray pixel at an edge decides neither way.
    EXPECT_GT(unread_dot_colour(*unread, last_shot("ada", "unread")), 10) << "the conversation is not marked unread";

    press_at(*ada, *unread);
    ASSERT_TRUE(ada->wait_screen("conversation")) << "the row does not open the conversation";
    ASSERT_TRUE(ada->wait("Are you free for a call at four?"));
    EXPECT_TRUE(ada->wait("NEW MESSAGES", 5s)) << "the unread line is missing";
    // Asked before the wait: the service answers nothing while it matches frames.
    const std::string erin_at = erin_chat();
    // The text is parsed without exceptions and checked to be an object first, because asking any
    // other JSON value for a field would throw. The peer must be Erin: marking another
    // conversation read does not count.
    ASSERT_TRUE(world.service->wait_frame(
        [&](const local_service::ClientFrame& f) {
            auto j = nlohmann::json::parse(f.text, nullptr, false);
            return f.user == "db-1" && j.is_object() && j.value("type", "") == "MarkPrivateRead" &&
                   j.value("peer_id", "") == erin_at;
        },
        10s))
        << "opening the conversation does not mark it read";
    ASSERT_TRUE(say(*ada, "Yes, call me then."));
    ASSERT_TRUE(erin->wait("Yes, call me then.")) << "Ada's answer does not reach Erin";
    snap(*ada, "ada", "private-conversation");
    snap(*erin, "erin", "private-conversation");
}

void DayInTheLife::history_after_a_restart() {
    SCOPED_TRACE("step: the private conversation after a restart");
    // Waits for the client to end, and with exit code 0, before another is started under the same
    // name. A crash on the way out fails the step here.
    ASSERT_EQ(ada->quit(), 0) << "Ada's client did not end cleanly";
    ada = start("ada");
    // No sign-in this time: the new client has to reach the home screen with what the last one
    // kept.
    ASSERT_TRUE(ada && ada->wait_screen("home", 20s)) << "the session was not resumed";
    const unsigned row = id_of(id_of("conversation-row"), erin_chat());
    ASSERT_TRUE(until(*ada, [&] { return with_id(*ada, row).has_value(); })) << "the conversation is not listed";
    // The list and its pictures settle before the dot is looked for.
    ASSERT_TRUE(ada->wait("Yes, call me then."));
    snap(*ada, "ada", "after-restart");
    auto read = with_id(*ada, row);
    ASSERT_TRUE(read);
    // The picture must be the one just taken, which is why the row is read and measured before the
    // next snap.
    EXPECT_LE(unread_dot_colour(*read, last_shot("ada", "after-restart")), 2) << "a read conversation is unread again";
    press_at(*ada, *read);
    ASSERT_TRUE(ada->wait_screen("conversation"));
    // EXPECT and not ASSERT, so if one line is missing the other is still checked and the picture
    // is still taken.
    EXPECT_TRUE(ada->wait("Are you free for a call at four?", 15s)) << "Erin's line is gone after the restart";
    EXPECT_TRUE(ada->wait("Yes, call me then.", 5s)) << "Ada's line is gone after the restart";
    snap(*ada, "ada", "history-after-restart");
}

void DayInTheLife::a_room_with_reply_reaction_attachment_and_pin() {
    SCOPED_TRACE("step: a room with a message, a reply, a reaction, an attachment and a pin");
    for (auto* c : {ada.get(), erin.get()}) {
        // Both are in the room before anyone writes, so what follows has to reach an open room and
        // not just its history.
        ASSERT_TRUE(c->open_room(1));
        ASSERT_TRUE(c->wait("Good morning, everyone.", 15s)) << "General opens without its history";
    }
    const std::string hello = "Hi all, Erin here.";
    ASSERT_TRUE(say(*erin, hello));
    ASSERT_TRUE(ada->wait(hello, 10s)) << "Erin's message does not reach Ada";
    // Each entered the room while the other was online, in either order.
    for (auto* c : {ada.get(), erin.get()})
        EXPECT_TRUE(c->wait("2/2", 10s)) << "the room's header does not count both members online";

    auto on_hello = test::rest_on(*ada, hello);
    ASSERT_TRUE(on_hello) << "no toolbar on Erin's message";
    ASSERT_TRUE(test::click_in_toolbar(*ada, *on_hello, "Reply"));
    ASSERT_TRUE(ada->wait("Replying to Erin Wood", 5s)) << "Reply does not say what is answered";
    const std::string welcome = "Welcome, Erin!";
    ASSERT_TRUE(say(*ada, welcome));
    ASSERT_TRUE(erin->wait(welcome, 10s)) << "the reply does not reach Erin";
    // Erin's own message shows the same text, so waiting for the text would prove nothing. The
    // quote is a button, and that tells it apart.
    ASSERT_TRUE(until(*erin, [&] {
        return find(*erin, [&](const test::RigWidget& w) { return w.role == "button" && w.label == hello; })
            .has_value();
    })) << "the reply does not quote Erin's message";

    auto on_welcome = test::rest_on(*erin, welcome);
    ASSERT_TRUE(on_welcome) << "no toolbar on Ada's reply";
    // What rest_on gives back is the toolbar's React button, so it is clicked directly; Reply and
    // Pin are found from it by click_in_toolbar.
    ASSERT_TRUE(erin->click_at(*on_welcome));
    ASSERT_TRUE(erin->wait("More emoji", 5s)) << "React offers no emoji";
    ASSERT_TRUE(erin->click(k_thumbs));
    // Read at Ada's client and not at Erin's, so the reaction has gone through the service. The
    // chip's value is its count.
    ASSERT_TRUE(until(*ada, [&] {
        auto chip = ada->control(k_thumbs);
        return chip && chip->value == "1";
    })) << "Erin's reaction does not show at Ada";

    const std::filesystem::path notes = world.dir.path / "agenda.txt";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before the client reads it.
    std::ofstream(notes) << "1. Coffee\n2. The release\n";
    // Given before the button is pressed, so that the answer is ready when the chooser is asked.
    ASSERT_TRUE(ada->ok("pick-file " + notes.string()));  // what the file chooser answers
    ASSERT_TRUE(press(*ada, "Attach a file"));
    ASSERT_TRUE(ada->wait("1 file(s) attached \xE2\x80\x94 not sent yet", 10s)) << "the file is not attached";
    // Choosing a file only puts it beside the composer; it goes out with Send.
    ASSERT_TRUE(press(*ada, "Send"));
    ASSERT_TRUE(erin->wait("agenda.txt", 20s)) << "the file does not reach Erin";

    auto on_morning = test::rest_on(*ada, "Good morning, everyone.");
    ASSERT_TRUE(on_morning);
    ASSERT_TRUE(test::click_in_toolbar(*ada, *on_morning, "Pin"));
    ASSERT_TRUE(world.service->wait_frame_type("PinMessage", 5s)) << "Pin sends nothing";
    ASSERT_TRUE(press(*erin, "pin"));
    // The message's text also stands in the conversation, so the open list of pins is recognised
    // by the message's id from the seed.
    ASSERT_TRUE(erin->wait("m-morning", 10s)) << "Erin's pins do not list the pinned message";
    snap(*erin, "erin", "room-pins");
    // The same button closes the pins again, so the pictures of the room show it without them.
    ASSERT_TRUE(press(*erin, "pin"));
    ASSERT_TRUE(erin->wait_gone("m-morning", 10s));
    snap(*ada, "ada", "room");
    snap(*erin, "erin", "room");
}

void DayInTheLife::a_task_list() {
    SCOPED_TRACE("step: a task list with an assigned task");
    ASSERT_TRUE(press(*ada, "tasks"));
    ASSERT_TRUE(press(*ada, "New list"));
    ASSERT_TRUE(ada->wait_focus("new-list-title", 10s)) << "the new list's title takes no typing";
    // Return in the title moves on to the items, and there it starts the next one. The second item
    // gets no Return, so the list has just the two tasks that "0/2" counts.
    x.type("Errands");
    x.enter();
    ASSERT_TRUE(ada->wait_focus("new-list-items", 10s));
    x.type("Buy stamps");
    x.enter();
    x.type("Post the parcel");
    // The keys land in the window after this process sent them.
    ASSERT_TRUE(until(*ada, [&] {
        auto items = ada->widget_id("new-list-items");
        // Keys arrive in the order they were sent, so once the last words are there the earlier
        // ones are too.
        return items && items->value.ends_with("Post the parcel");
    })) << "the typed tasks do not all land in the form";
    snap(*ada, "ada", "new-task-list");
    ASSERT_TRUE(press(*ada, "Create list"));
    ASSERT_TRUE(ada->wait_gone("Create list", 10s)) << "the form stays open after the list was made";
    ASSERT_TRUE(erin->wait("Errands", 10s)) << "the list does not reach Erin";
    ASSERT_TRUE(erin->wait("0/2", 10s)) << "the list does not show its two tasks";
    std::int32_t task = 0;
    world.service->with_model([&](local_service::Model& m) {
        // The first item is "Buy stamps", the one assign_the_task clicks by its text. The id is
        // only used to find the same task in the model afterwards.
        if (!m.task_lists.empty() && !m.task_lists[0].items.empty()) task = m.task_lists[0].items[0].id;
    });
    ASSERT_NE(task, 0);
    // A failed ASSERT leaves only the function it stands in; without this wrapper the step would
    // go on after a failed assignment.
    ASSERT_NO_FATAL_FAILURE(assign_the_task(task));
    snap(*ada, "ada", "task-list");
    snap(*erin, "erin", "task-list");
}

// Ada gives Erin the first task: she opens it in her pane, opens the
// assignee picker from its chip, finds Erin by name and clicks her row.
void DayInTheLife::assign_the_task(std::int32_t task) {
    // The pane's row is a button; the conversation's card shows the same
    // text as a check box.
    auto role_is = [&](const std::string& role, const std::string& label) {
        return find(*ada, [&](const test::RigWidget& w) { return w.role == role && w.label == label; });
    };
    std::optional<test::RigWidget> row, chip, erin_row;
    // The assignment inside the condition keeps the very match that ended the wait, and the click
    // below uses it.
    ASSERT_TRUE(until(*ada, [&] { return (row = role_is("button", "Buy stamps")).has_value(); }))
        << "Ada's pane does not list the task";
    press_at(*ada, *row);
    ASSERT_TRUE(ada->wait("No comments yet.", 10s)) << "the task's detail does not open";
    ASSERT_TRUE(until(*ada, [&] { return (chip = role_is("button", "Assign")).has_value(); }))
        << "the task's detail has no assignee chip";
    press_at(*ada, *chip);
    ASSERT_TRUE(ada->wait_focus("Find a person\xE2\x80\xA6", 10s)) << "the picker's search is not focused";
    x.type("erin");
    ASSERT_TRUE(until(*ada, [&] {
        // Ada's entry must be gone as well. While the list is still being narrowed, Erin's row can
        // move, and the click would land where it used to be.
        return (erin_row = role_is("menu-item", "Erin Wood")).has_value() && !role_is("menu-item", "Ada Lovelace");
    })) << "the picker's search does not find Erin alone";
    snap(*ada, "ada", "assignee-picker");
    press_at(*ada, *erin_row);
    ASSERT_TRUE(ada->wait_gone("Find a person\xE2\x80\xA6", 10s)) << "the picker stays open after a choice";
    // The chip is now looked for under Erin's name, since it no longer says "Assign".
    ASSERT_TRUE(until(*ada, [&] { return role_is("button", "Erin Wood").has_value(); }))
        << "the chip does not name the new assignee";
    ASSERT_TRUE(erin->wait("@Erin Wood", 10s)) << "the assignee does not show on Erin's card";
    std::optional<std::int32_t> stored;
    world.service->with_model([&](local_service::Model& m) {
        for (const auto& item : m.task_lists.at(0).items)
            if (item.id == task) stored = item.assignee;
    });
    // A task without an assignee leaves `stored` empty, which equals no number and so fails too.
    EXPECT_EQ(stored, erin_id()) << "the service keeps another assignee";
}

void DayInTheLife::a_call_heard_both_ways() {
    SCOPED_TRACE("step: a call with tones heard both ways");
    // Without sound the call is still made, answered and ended; only the listening is left out.
    if (!sound) {
        std::printf("the call goes unheard: %s\n", no_sound.c_str());
    }
    std::unique_ptr<test::SoundListener> ada_ear, erin_ear;
    std::unique_ptr<test::TonePlayer> ada_voice, erin_voice;
    std::unique_ptr<test::ToneEar> at_ada, at_erin;
    // Two different pitches, so that each side can be checked for the other's voice: a client that
    // played back its own microphone would not pass.
    constexpr double ada_hz = 1000, erin_hz = 1500;
    if (sound) {
        // Ears and voices are set up before the call, so the ringback and the ring are not missed.
        // If one of a pair failed, the message takes the error of that one.
        auto a = sound->listen("ada-speaker.monitor");
        auto e = sound->listen("erin-speaker.monitor");
        ASSERT_TRUE(a && e) << (a ? e.error() : a.error());
        ada_ear = std::move(*a);
        erin_ear = std::move(*e);
        auto av = sound->play_into("ada-mic", {ada_hz, 8000, 200, 500});
        auto ev = sound->play_into("erin-mic", {erin_hz, 8000, 200, 500});
        ASSERT_TRUE(av && ev) << (av ? ev.error() : av.error());
        ada_voice = std::move(*av);
        erin_voice = std::move(*ev);
        // Crossed on purpose: Ada's speaker is searched for Erin's pitch, and Erin's for Ada's.
        auto ha = sound->ear_on("ada-speaker.monitor", erin_hz);
        auto he = sound->ear_on("erin-speaker.monitor", ada_hz);
        ASSERT_TRUE(ha && he) << (ha ? he.error() : ha.error());
        at_ada = std::move(*ha);
        at_erin = std::move(*he);
    }

    // Ada is still in General from the steps before, and it is from the private conversation that
    // she calls Erin.
    ASSERT_TRUE(ada->open_pm(erin_chat()));
    ASSERT_TRUE(ada->wait_screen("conversation"));
    ASSERT_TRUE(press_id(*ada, "voice-call"));
    ASSERT_TRUE(ada->wait_screen("call")) << "the call button does not start a call";
    ASSERT_TRUE(ada->wait("Calling\xE2\x80\xA6"));
    if (ada_ear) {
        EXPECT_TRUE(ada_ear->wait_tone(425, 0.05, 10s)) << "Ada hears no ringback";
    }
    // The call has to ring at Erin while she is in General; she has not opened the private
    // conversation for it.
    ASSERT_TRUE(erin->wait("Incoming voice call", 10s)) << "the call does not ring at Erin";
    if (erin_ear) {
        EXPECT_TRUE(erin_ear->wait_tone(659, 0.1, 10s)) << "Erin hears no ring";
    }
    snap(*ada, "ada", "calling");
    snap(*erin, "erin", "ringing");
    ASSERT_TRUE(press_id(*erin, "incoming-call-accept"));
    ASSERT_TRUE(erin->wait_screen("call")) << "answering does not open the call";
    ASSERT_TRUE(ada->wait("End", 10s));
    ASSERT_TRUE(erin->wait("End", 10s));
    if (at_ada && at_erin) {
        // Two bursts a second: four each way is two seconds of the call.
        const auto& heard_by_erin = at_erin->detector();
        const auto& heard_by_ada = at_ada->detector();
        // The bursts counted so far are the starting point, so nothing heard before the call was
        // answered helps: with 3 on the count, the wait is for 7.
        const auto erin_before = heard_by_erin.onsets().size();
        const auto ada_before = heard_by_ada.onsets().size();
        EXPECT_TRUE(heard_by_erin.wait_for(erin_before + 4, 30s)) << "Erin does not hear Ada";
        EXPECT_TRUE(heard_by_ada.wait_for(ada_before + 4, 30s)) << "Ada does not hear Erin";
    }
    snap(*ada, "ada", "call");
    snap(*erin, "erin", "call");
    ASSERT_TRUE(press(*ada, "End"));
    ASSERT_TRUE(ada->wait_gone("End", 10s)) << "End does not end the call";
    ASSERT_TRUE(erin->wait_gone("End", 10s)) << "the call goes on at Erin after Ada hung up";
    ASSERT_TRUE(erin->wait_screen("conversation", 10s)) << "Erin is not back in General";
}

void DayInTheLife::a_role_change() {
    SCOPED_TRACE("step: an administrator's role change");
    // After the call Ada is back in the conversation; the account menu is reached from the home
    // screen.
    ASSERT_TRUE(press(*ada, "back"));
    ASSERT_TRUE(ada->wait_screen("home"));
    ASSERT_TRUE(press(*ada, "Account"));
    ASSERT_TRUE(press(*ada, "Admin Panel")) << "the super-administrator has no Admin Panel";
    ASSERT_TRUE(ada->wait_screen("admin"));
    ASSERT_TRUE(press(*ada, "Users"));
    ASSERT_TRUE(ada->wait("Erin Wood", 10s)) << "the users list lacks Erin";
    // In the users list the button that changes a role has the person's name as its value and the
    // role as its label. Searching by name finds Erin's and not Ada's.
    auto role = find(*ada, [](const test::RigWidget& w) { return w.role == "button" && w.value == "Erin Wood"; });
    ASSERT_TRUE(role && role->label == "user") << "Erin's role is not shown as user";
    press_at(*ada, *role);
    std::optional<test::RigWidget> admin;
    ASSERT_TRUE(until(*ada, [&] {
        return (admin = find(*ada, [](const test::RigWidget& w) { return w.role == "menu-item" && w.label == "admin"; }))
            .has_value();
    })) << "the role button opens no menu";
    press_at(*ada, *admin);
    ASSERT_TRUE(ada->wait("Make Erin Wood admin?", 5s)) << "the change is not asked about";
    snap(*ada, "ada", "role-change-asked");
    ASSERT_TRUE(press(*ada, "Change"));
    ASSERT_TRUE(ada->wait("Role updated.", 10s)) << "no word that the role changed";
    // The button is found again each round, as `role` still holds the label from before the
    // change.
    ASSERT_TRUE(until(*ada, [&] {
        auto b = find(*ada, [](const test::RigWidget& w) { return w.role == "button" && w.value == "Erin Wood"; });
        return b && b->label == "admin";
    })) << "the list does not show Erin's new role";
    std::string stored;
    // Taken before the model is entered, because erin_id goes into the model itself and must not
    // do so from inside another such block.
    const std::int32_t id = erin_id();
    world.service->with_model([&](local_service::Model& m) { stored = m.account(id)->role; });
    EXPECT_EQ(stored, "admin");
    snap(*ada, "ada", "role-changed");
}

void DayInTheLife::a_theme_change() {
    SCOPED_TRACE("step: a theme change");
    ASSERT_TRUE(press(*erin, "back"));
    ASSERT_TRUE(erin->wait_screen("home"));
    ASSERT_TRUE(press(*erin, "Account"));
    ASSERT_TRUE(press(*erin, "Profile & settings"));
    ASSERT_TRUE(erin->wait_screen("settings")) << "the account menu does not open the settings";
    ASSERT_TRUE(erin->wait("Paper"));
    snap(*erin, "erin", "settings");
    // Read right away: last_shot goes by the counter, and after the next snap it would no longer
    // name this picture. The point lies near the window's corner, where the background shows.
    const auto before = test::pixel_at(last_shot("erin", "settings"), 6, 6);
    ASSERT_TRUE(press(*erin, "Paper"));
    // The tile is waited for first, so the second picture is not taken before the choice has been
    // made.
    ASSERT_TRUE(until(*erin, [&] {
        auto tile = erin->control("Paper");
        return tile && tile->value == "selected";
    })) << "the Paper tile is not chosen";
    ASSERT_TRUE(world.service->wait_request("PUT", "/user/theme", 5s)) << "the theme is not kept with the account";
    snap(*erin, "erin", "theme-paper");
    const auto after = test::pixel_at(last_shot("erin", "theme-paper"), 6, 6);
    ASSERT_TRUE(before && after);
    EXPECT_NE(*before, *after) << "the window kept its colours";
    // The choice is checked in a third place, after the screen and the account: the client's own
    // settings file, which holds the theme as "paper" and not by the tile's "Paper".
    EXPECT_EQ(config::load_from(world.dir.path / "erin" / "config" / "tarnwick" / "config.json").theme, "paper");
    ASSERT_TRUE(press(*erin, "Back"));
    ASSERT_TRUE(erin->wait_screen("home"));
}

void DayInTheLife::close_to_the_tray_and_open_again() {
    SCOPED_TRACE("step: close to the tray and open again");
    // Leaving early here is no failure: the test goes on to sign out, and the printed line says
    // whether the bus or the tray host was missing.
    if (!tray) {
        std::printf("no tray this time: %s\n", bus.address.empty() ? bus.error.c_str() : "the tray host did not start");
        return;
    }
    auto items = tray->wait_for(1, 10s);
    ASSERT_EQ(items.size(), 1u) << "Erin's client shows no tray icon";
    // The window's number is kept, so that it is this same window that has to vanish and come
    // back, and not a new one.
    const unsigned long window = erin->xid();
    // It must be known to be visible first, or the wait for it to be hidden could be met before
    // anything was closed.
    ASSERT_TRUE(x.wait_mapped(window, true));
    x.close_window(window);
    ASSERT_TRUE(x.wait_mapped(window, false)) << "closing does not hide the window";
    // With no time to wait this only asks whether the client has ended, which it must not have.
    EXPECT_FALSE(erin->process().wait_exit(0ms)) << "closing ended the program";
    // An empty answer means the entry was chosen; otherwise it holds the reason why not.
    const std::string why = tray->choose(items[0], "Open Tarnwick");
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_TRUE(x.wait_mapped(window, true)) << "the tray's Open does not show the window";
    ASSERT_TRUE(erin->wait_screen("home")) << "the window comes back elsewhere than it was";
    ASSERT_TRUE(erin->wait("Find people"));
    snap(*erin, "erin", "back-from-the-tray");
}

void DayInTheLife::sign_out() {
    SCOPED_TRACE("step: sign out");
    ASSERT_TRUE(press(*erin, "Account"));
    ASSERT_TRUE(press(*erin, "Sign out"));
    ASSERT_TRUE(erin->wait_screen("sign-in", 10s)) << "signing out does not bring the sign-in screen";
    // Each of these was on Erin's screens before: a room, a contact and a button of the home
    // screen.
    for (const char* gone : {"General", "Ada Lovelace", "Find people"}) {
        EXPECT_FALSE(erin->widget(gone)) << gone << " is still on the screen";
    }
    snap(*erin, "erin", "signed-out");
}

// One test and not eleven, since each step needs what the others left behind. A failed ASSERT
// within a step ends the day there; a failed EXPECT is recorded and the day goes on.
TEST_F(DayInTheLife, OnePathThroughEveryArea) {
    ASSERT_NO_FATAL_FAILURE(sign_up_and_sign_in());
    ASSERT_NO_FATAL_FAILURE(contact_request_accepted());
    ASSERT_NO_FATAL_FAILURE(private_conversation_with_read_marks());
    ASSERT_NO_FATAL_FAILURE(history_after_a_restart());
    ASSERT_NO_FATAL_FAILURE(a_room_with_reply_reaction_attachment_and_pin());
    ASSERT_NO_FATAL_FAILURE(a_task_list());
    ASSERT_NO_FATAL_FAILURE(a_call_heard_both_ways());
    ASSERT_NO_FATAL_FAILURE(a_role_change());
    ASSERT_NO_FATAL_FAILURE(a_theme_change());
    ASSERT_NO_FATAL_FAILURE(close_to_the_tray_and_open_again());
    ASSERT_NO_FATAL_FAILURE(sign_out());
}

}  // namespace
}  // namespace tarnwick
