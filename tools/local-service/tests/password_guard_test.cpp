// Guessing passwords over real sockets: after a few wrong ones, sign-in (by
// the form and by the browser's page) and room passwords must wait, the
// right password too, until the wait is over; other accounts and other
// addresses go on as before.
#include "fixture.hpp"

#include <functional>
#include <thread>

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;
using namespace std::chrono_literals;

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;

// POST /login from a loopback address of our choosing; the status.
unsigned login_from(const std::string& source, uint16_t port, const std::string& login, const std::string& password) {
    asio::io_context ioc;
    asio::ip::tcp::socket socket(ioc);
    boost::system::error_code ec;
    socket.open(asio::ip::tcp::v4(), ec);
    if (!ec) socket.bind({asio::ip::make_address(source), 0}, ec);
    if (!ec) socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return 0;
    http::request<http::string_body> req{http::verb::post, "/login", 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    req.body() = json{{"email", login}, {"password", password}}.dump();
    req.prepare_payload();
    http::write(socket, req, ec);
    boost::beast::flat_buffer buf;
    http::response<http::string_body> res;
    if (!ec) http::read(socket, buf, res, ec);
    // Zero is no HTTP status, so a broken exchange cannot pass for an answer.
    return ec ? 0 : res.result_int();
}

const std::string k_state = "0123456789abcdef0123456789abcdef";

// Turns each of the three ways to offer a password into the same kind of function, so that one
// loop can test them all alike.
class PasswordGuard : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        svc->with_model([](local_service::Model& m) {
            // Tries one to three are checked; from the fourth on the answer is to wait.
            m.password_guard.free_tries = 3;
            // Far longer than two tries take, even on a loaded machine.
            m.password_guard.first_wait = 3s;
        });
    }

    // One try: the refusal's text, or "" when the password was taken.
    using Try = std::function<std::string(const std::string& password)>;

    // A refusal becomes status and error text in one string, such as `401 Invalid email or
    // password.` The login is captured by copy, since the function outlives this call.
    Try by_form(const std::string& login) {
        return [this, login](const std::string& password) -> std::string {
            auto a = test_client::post_json(port, "/login", {{"email", login}, {"password", password}});
            return a.status == 200 ? "" : std::to_string(a.status) + " " + a.body_json().value("error", "");
        };
    }
    Try by_page(int account) {
        return [this, account](const std::string& password) -> std::string {
            auto a = test_client::call(port, "POST", "/auth/google",
                                       test_client::form({{"native", "loopback"}, {"port", "51234"}, {"state", k_state},
                                                          {"account", std::to_string(account)}, {"password", password}}),
                                       {}, "application/x-www-form-urlencoded");
            // The page answers a right password with a redirect. A refusal is a whole page, so it
            // is searched for the two known sentences; with neither found, the bare status matches
            // no expected text.
            if (a.status == 303) return "";
            for (const char* why : {"Invalid email or password.", "Too many wrong passwords."})
                if (a.body.find(why) != std::string::npos) return std::to_string(a.status) + " " + why;
            return std::to_string(a.status);
        };
    }
    // Keeps a reference to the socket, which must outlive the returned function.
    Try by_room(Ws& ws, int room) {
        return [&ws, room](const std::string& password) -> std::string {
            ws.send({{"type", "JoinRoom"}, {"room_id", room}, {"password", password}});
            for (auto m = ws.next(10s); m; m = ws.next(10s)) {
                if (m->value("type", "") == "RoomJoinSuccess") {
                    // Leaves again, so that a later try starts from outside the room.
                    ws.send({{"type", "LeaveRoom"}});
                    return "";
                }
                if (m->value("type", "") == "RoomJoinError") return m->value("reason", "");
            }
            // Not empty, so silence counts as a refusal and not as a password that was taken.
            return "no answer";
        };
    }
};

TEST_F(PasswordGuard, AfterAFewWrongPasswordsEvenTheRightOneWaitsUntilTheWaitIsOver) {
    auto cyrus = joined("cyrus");
    struct Case {
        const char* way;
        Try attempt;
        std::string right, wrong_says, wait_says;
    };
    // Each way aims at another account or room, so a wait earned in one case does not meet the
    // first guess of the next.
    const Case cases[] = {
        {"the sign-in form", by_form("ada"), "secret-ada", "401 Invalid email or password.", "429 Too many wrong passwords."},
        {"the browser's page", by_page(2), "secret-brook", "401 Invalid email or password.", "429 Too many wrong passwords."},
        {"a room's password", by_room(*cyrus, 3), "open-sesame", "Wrong password.", "Too many wrong passwords."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.attempt("guess-" + std::to_string(i)), c.wrong_says);
        // `rfind` with position 0 tests for a prefix, as the waiting text may go on after this
        // sentence.
        EXPECT_EQ(c.attempt("guess-3").rfind(c.wait_says, 0), 0u) << "the fourth wrong try was checked at once";
        EXPECT_EQ(c.attempt(c.right).rfind(c.wait_says, 0), 0u) << "the right password was taken while waiting";
        bool taken = false;
        // Tries about every 50 ms for up to 20 s, against a wait of 3 s. Refused tries must
        // therefore not start the wait anew, or the right password would never get through.
        for (auto end = std::chrono::steady_clock::now() + 20s; !taken && std::chrono::steady_clock::now() < end;) {
            const std::string got = c.attempt(c.right);
            taken = got.empty();
            if (!taken) {
                // While waiting, the only refusal allowed is the one that says so; any other
                // answer ends the test.
                ASSERT_EQ(got.rfind(c.wait_says, 0), 0u) << got;
                std::this_thread::sleep_for(50ms);  // asks again a little later
            }
        }
        EXPECT_TRUE(taken) << "the right password was never taken after the wait";
    }
}

TEST_F(PasswordGuard, OtherAccountsAndOtherAddressesAreNotHeldUp) {
    svc->with_model([](local_service::Model& m) { m.password_guard.free_tries_per_address = 6; });
    // Three wrong tries use up what ada's login has from this address, but only half of the
    // address's six.
    for (int i = 0; i < 3; ++i) test_client::post_json(port, "/login", {{"email", "ada"}, {"password", "nope"}});
    ASSERT_EQ(by_form("ada")("secret-ada").substr(0, 3), "429");
    EXPECT_EQ(by_form("brook")("secret-brook"), "") << "another account from the same address waits";
    // Ada's wait holds for the address the guesses came from, so she can sign in from another.
    EXPECT_EQ(login_from("127.0.0.2", port, "ada", "secret-ada"), 200u) << "the owner elsewhere is locked out";

    // Spread over many logins, wrong passwords from one address still slow it down.
    for (const char* who : {"brook", "cyrus", "nobody"}) test_client::post_json(port, "/login", {{"email", who}, {"password", "x"}});
    // Three for ada and one each for the three logins above make six, the address's limit. Cyrus
    // has only one wrong try against his own login, so it is the address that must wait. The
    // unknown login counts like the others.
    EXPECT_EQ(by_form("cyrus")("secret-cyrus").substr(0, 3), "429") << "the address's wrong tries do not add up";
    EXPECT_EQ(login_from("127.0.0.3", port, "cyrus", "secret-cyrus"), 200u);
}

}  // namespace
