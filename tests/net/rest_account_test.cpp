// The own account against the local service: the profile and its photo
// (sent as a small upright JPEG), the export, the three forms of deleting the
// account, settings kept with the account and the unread counts.
#include <gtest/gtest.h>

#include "account_routes.hpp"
#include "net/upright.hpp"
#include "support/log_capture.hpp"
#include "support/rest_run.hpp"
#include "support/scratch_dir.hpp"

#include <vips/vips.h>

#include <fstream>
#include <thread>

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::kinds;
using test::NetHarness;
using test::run_quiet;
using test::run_until;
using test::text_of;
using E = NetEvent;
using R = Rest;
using local_service::json;
using Strings = std::vector<std::string>;

// A plain JPEG of the given size.
std::string jpeg(int width, int height) {
    load_upright("");  // starts the image library
    VipsImage* black = nullptr;
    // EXPECT is used since gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(vips_black(&black, width, height, "bands", 3, nullptr), 0);
    void* buf = nullptr;
    size_t n = 0;
    EXPECT_EQ(vips_jpegsave_buffer(black, &buf, &n, nullptr), 0);
    // The bytes are copied before the buffer is released. libvips allocates that buffer with GLib,
    // so it goes back through g_free, and the image reference is dropped separately.
    std::string out(static_cast<char*>(buf), n);
    g_free(buf);
    g_object_unref(black);
    return out;
}

// The name in the event comes from the reply when it holds a usable one. Otherwise the name that
// was sent stands in for it.
TEST(RestAccount, ProfileSavedWithTheNameTheServiceKept) {
    NetHarness h;
    h.sign_in();
    auto saved = test::last_of<E::ProfileSaved>(h, R{R::UpdateProfile{"Ada L.", "ada@new.test", "ada_l"}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Ada L.");
    EXPECT_EQ(saved->email, "ada@new.test");
    EXPECT_EQ(saved->username, "ada_l");
    // The body is compared as text, so key order matters: the keys go out alphabetically, although
    // the operation lists name, email and username in that order.
    EXPECT_EQ(h.svc().wait_request("POST", "/update-profile", 1s)->body,
              R"({"email":"ada@new.test","name":"Ada L.","username":"ada_l"})");
    h.svc().with_model([](local_service::Model& m) { EXPECT_EQ(m.account(1)->username, "ada_l"); });

    // A reply with no username and one with a number in its place are both still a successful
    // save, reported with the sent name.
    for (const char* reply : {"{}", R"({"username": 7})"}) {
        h.svc().script_next("POST /update-profile", {.status = 200, .body = reply});
        EXPECT_EQ(test::last_of<E::ProfileSaved>(h, R{R::UpdateProfile{"A", "", "sent_name"}})->username, "sent_name");
    }
    // The empty 500 gives the client nothing to quote, so its own text appears. The request after
    // it is not scripted: the model answers, and the taken name is refused in the service's words.
    h.svc().script_next("POST /update-profile", {.status = 500, .body = ""});
    EXPECT_EQ(test::last_of<E::ProfileFailed>(h, R{R::UpdateProfile{"A", "", ""}})->message, "Error saving profile.");
    EXPECT_EQ(test::last_of<E::ProfileFailed>(h, R{R::UpdateProfile{"A", "", "brook"}})->message, "That username is taken.");
}

TEST(RestAccount, PhotoGoesUpAsASmallJpeg) {
    struct Case {
        int w, h;
        int sent_w, sent_h;
    };
    // The longer side is brought down to 512 and the other follows: 4000x3000 gives 3000 * 512 /
    // 4000 = 384, and 600x1200 gives 600 * 512 / 1200 = 256. 300x200 already fits and must not be
    // enlarged.
    const Case cases[] = {{4000, 3000, 512, 384}, {300, 200, 300, 200}, {600, 1200, 256, 512}};
    NetHarness h;
    h.sign_in();
    for (auto& c : cases) {
        SCOPED_TRACE(c.w);
        auto up = test::last_of<E::PhotoUploaded>(h, R{R::UploadPhoto{Picked{Picked::Memory{"me.jpeg", "image/jpeg", jpeg(c.w, c.h)}}}});
        ASSERT_TRUE(up);
        EXPECT_EQ(up->photo_url.rfind("/photos/", 0), 0u);
        // The stored bytes are decoded again, so the size is that of the picture the service
        // received. An ASSERT in here leaves only the lambda, and the loop goes on to the next
        // case.
        h.svc().with_model([&](local_service::Model& m) {
            auto& f = m.files.back();
            EXPECT_EQ(f.filename, "photo.jpg");
            EXPECT_EQ(f.mime, "image/jpeg");
            auto sent = load_upright(f.bytes);
            ASSERT_TRUE(sent) << sent.error();
            EXPECT_EQ(sent->width(), c.sent_w);
            EXPECT_EQ(sent->height(), c.sent_h);
            EXPECT_EQ(sent->bands(), 3);
        });
    }
}

TEST(RestAccount, PhotoFailures) {
    NetHarness h;
    h.sign_in();
    test::ScratchDir dir;
    test::write_text(dir.path / "notes.txt", "not a picture");
    // Not a picture: sent as it is, and the service's answer decides.
    auto refused = test::last_of<E::ProfileFailed>(h, R{R::UploadPhoto{Picked{Picked::Path{dir.path / "notes.txt"}}}});
    EXPECT_EQ(refused->message, "Please choose a picture.");
    // The refusal left nothing stored, yet the request did go out with the original file name and
    // contents. The checks below would fail if the client turned the file away by itself.
    h.svc().with_model([](local_service::Model& m) { EXPECT_TRUE(m.files.empty()); });
    auto sent = h.svc().wait_request("POST", "/upload-profile-photo", 1s);
    EXPECT_NE(sent->body.find("filename=\"notes.txt\""), std::string::npos);
    EXPECT_NE(sent->body.find("not a picture"), std::string::npos);

    struct Case {
        local_service::Scripted reply;
        const char* text;
    };
    // A 200 without a text photo_url counts as a failed upload. An error status shows the
    // service's error text if there is one, as for the 413, and a fixed sentence if the body is
    // empty.
    const Case cases[] = {
        {{.status = 200, .body = "{}"}, "Upload failed"},
        {{.status = 200, .body = R"({"photo_url": 3})"}, "Upload failed"},
        {{.status = 500, .body = ""}, "Error uploading photo."},
        {{.status = 413, .body = R"({"error":"Too big."})"}, "Too big."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        h.svc().script_next("POST /upload-profile-photo", c.reply);
        // The picture is a real JPEG, so preparing it succeeds and the scripted reply alone
        // decides the outcome.
        auto failed = test::last_of<E::ProfileFailed>(h, R{R::UploadPhoto{Picked{Picked::Memory{"p.jpg", "image/jpeg", jpeg(8, 8)}}}});
        EXPECT_EQ(failed->message, c.text);
    }
    // This file was never created in the scratch directory. Only the start of the message is
    // compared, as the reason after it is not fixed here.
    auto unreadable = test::last_of<E::ProfileFailed>(h, R{R::UploadPhoto{Picked{Picked::Path{dir.path / "gone.jpg"}}}});
    EXPECT_EQ(unreadable->message.rfind("Could not read the picture: ", 0), 0u) << unreadable->message;
}

TEST(RestAccount, ExportWritesTheServedBytes) {
    NetHarness h;
    h.sign_in();
    test::ScratchDir dir;
    auto target = dir.path / "export.json";
    // The file is read straight after the notice, so it must be complete on disk before the notice
    // is sent.
    auto ev = run_until<E::Notice>(h, R{R::ExportMyData{target}});
    EXPECT_EQ(text_of(ev.back()), "Saved export.json.");
    std::ifstream in(target, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), {});
    std::string served;
    // The expected text is built from the same model with an indent of two, and the file is read
    // in binary mode, so the comparison covers whitespace as well as content.
    h.svc().with_model([&](local_service::Model& m) { served = local_service::export_json(m, *m.account(1)).dump(2); });
    EXPECT_EQ(written, served);

    // Without a path the download still happens, then it says so.
    h.svc().clear_log();
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::ExportMyData{std::nullopt}}).back()), "Not available here");
    EXPECT_TRUE(h.svc().wait_request("GET", "/user/me/export", 1s));
    // The error text in this body is not used: a failed download reports the HTTP status, even
    // though a target path was given.
    h.svc().script_next("GET /user/me/export", {.status = 500, .body = R"({"error":"no"})"});
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::ExportMyData{target}}).back()),
              "Download failed: HTTP 500 Internal Server Error");
}

TEST(RestAccount, DeletingTheAccountSendsOneOfThreeBodies) {
    struct Case {
        std::optional<std::string> password, confirm;
        const char* body;
    };
    // The first case sets both values and only the password goes out, so the password takes
    // precedence. The user name is sent only when there is no password, and with neither the body
    // is an empty object.
    const Case cases[] = {
        {"secret-ada", "ada", R"({"password":"secret-ada"})"},
        {std::nullopt, "ada", R"({"confirm":"ada"})"},
        {std::nullopt, std::nullopt, "{}"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Every case signs in afresh because the one before it ended with the account removed.
        NetHarness h;
        h.sign_in();
        // The scripted 204 keeps the model from judging the body. It would refuse the empty
        // object, as the next test shows.
        h.svc().script_next("DELETE /user/me", {.status = 204, .body = ""});
        auto ev = run_until<E::AccountRemoved>(h, R{R::DeleteAccount{c.password, c.confirm}});
        EXPECT_EQ(kinds(ev), (Strings{"AccountRemoved"}));
        EXPECT_EQ(h.svc().wait_request("DELETE", "/user/me", 1s)->body, c.body);
    }
}

TEST(RestAccount, RefusedDeletionsSayWhy) {
    struct Case {
        R::DeleteAccount op;
        std::optional<local_service::Scripted> reply;  // none: the model answers
        const char* text;
    };
    // A 403 that names the password field gets the client's own sentence and "Nope" is dropped,
    // while another field lets the service's text through. A body that is not JSON and a dropped
    // connection both end in the general message.
    const Case cases[] = {
        {{"wrong", std::nullopt}, std::nullopt, "That password is not right."},
        {{std::nullopt, "someone"}, std::nullopt, "That is not your username."},
        {{std::nullopt, std::nullopt}, std::nullopt, "Confirm with your password or your username."},
        {{"x", std::nullopt}, local_service::Scripted{.status = 403, .body = R"({"field":"password","error":"Nope"})"},
         "That password is not right."},
        {{"x", std::nullopt}, local_service::Scripted{.status = 403, .body = R"({"field":"other","error":"Locked."})"},
         "Locked."},
        {{"x", std::nullopt}, local_service::Scripted{.status = 500, .body = "<html>oops</html>"},
         "An error occurred. Please try again."},
        {{"x", std::nullopt}, local_service::Scripted{.close_socket = true}, "An error occurred. Please try again."},
    };
    // One session serves all the cases, since a refused deletion must leave the account signed in.
    // The real deletion after the loop relies on that too.
    NetHarness h;
    h.sign_in();
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.reply) h.svc().script_next("DELETE /user/me", *c.reply);
        // curl sends a request again once when a kept connection dies under it.
        if (c.reply && c.reply->close_socket) h.svc().script_next("DELETE /user/me", *c.reply);
        EXPECT_EQ(test::last_of<E::AccountRemoveFailed>(h, R{c.op})->message, c.text);
    }
    // The real thing: the account is gone.
    EXPECT_TRUE(test::last_of<E::AccountRemoved>(h, R{R::DeleteAccount{"secret-ada", std::nullopt}}));
    h.svc().with_model([](local_service::Model& m) { EXPECT_EQ(m.account(1), nullptr); });
}

TEST(RestAccount, ThemeTermsAndUnreadCounts) {
    NetHarness h;
    h.sign_in();
    // Neither operation produces an event when it succeeds, so the model is the only place to see
    // the effect.
    EXPECT_TRUE(run_quiet(h, R{R::SaveTheme{"midnight"}}).empty());
    EXPECT_TRUE(run_quiet(h, R{R::AcceptTerms{}}).empty());
    // Both are stored by the time the service has answered the second.
    bool stored = false;
    // The wait is bounded: 500 rounds of 10 ms give about five seconds before the test fails. Both
    // values must hold in the same look at the model.
    for (int i = 0; i < 500 && !stored; ++i) {
        h.svc().with_model([&](local_service::Model& m) {
            stored = m.account(1)->theme == "midnight" && m.account(1)->accepted_terms;
        });
        if (!stored) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(stored);
    // The counts are kept by account id, so these belong to account 1, the one that is signed in.
    h.svc().with_model([](local_service::Model& m) { m.unread[1] = json{{"total", 5}, {"rooms", {1}}, {"dms", {"db-2"}}}; });
    auto unread = test::last_of<E::Unread>(h, R{R::Unread{7}});
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->ask, 7u) << "the summary names the ask it answers";
    EXPECT_EQ(unread->total, 5u);
    EXPECT_EQ(unread->rooms, std::vector<std::int32_t>{1});
    EXPECT_EQ(unread->dms, std::vector<std::string>{"db-2"});

    // The capture starts after the successful half, so it holds only what the failures below
    // write. These failures raise no event, which leaves the log as their only trace.
    test::LogCapture log("net");
    h.svc().script_next("PUT /user/theme", {.status = 500});
    h.svc().script_next("POST /user/accept-terms", {.status = 503, .body = ""});
    // The status is 200, but a negative total does not fit the unsigned count, so the strict
    // reader rejects the reply and it is logged as unexpected.
    h.svc().script_next("GET /unread", {.status = 200, .body = R"({"total": -1})"});
    EXPECT_TRUE(run_quiet(h, R{R::SaveTheme{"paper"}}).empty());
    EXPECT_TRUE(run_quiet(h, R{R::AcceptTerms{}}).empty());
    EXPECT_TRUE(run_quiet(h, R{R::Unread{}}).empty());
    EXPECT_TRUE(test::eventually_logged(log, "theme not saved to the account: HTTP 500 Internal Server Error"));
    EXPECT_TRUE(test::eventually_logged(log, "terms acceptance not recorded: HTTP 503 Service Unavailable"));
    EXPECT_TRUE(test::eventually_logged(log, "unread: Unexpected reply: "));
}

}  // namespace
}  // namespace tarnwick::net
