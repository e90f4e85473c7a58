// The browser sign-in's pages over real HTTP: the account chooser, the
// choice that sends the browser back to the app's loopback address with a
// working token and the app's own state, the refusals, and the legal pages.
#include "fixture.hpp"

using fixture::ServiceTest;
using test_client::call;
using test_client::form;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Thirty-two hex digits that pass the service's state check. The chooser test below spells the
// same value out in the markup it looks for, so the two must change together.
const std::string k_state = "0123456789abcdef0123456789abcdef";
// Sent as the content type with the bodies that form() builds.
const std::string k_form = "application/x-www-form-urlencoded";

// The state goes into the query as given, with no escaping, so a caller that wants an escaped
// character writes the escape itself, as in "two%20words". The port is text for the same reason:
// "80x" and "-1" must reach the service as they stand.
std::string sign_in_target(const std::string& port, const std::string& state) {
    return "/auth/google?native=loopback&port=" + port + "&state=" + state;
}

// Posts the chooser's form as a browser would and gives back the answer itself, so a redirect's
// status and location can be checked. The default port is the one signed_in_as() expects; an
// answer for another port would read there as no sign-in.
test_client::Answer choose(uint16_t service, const Fields& extra, const std::string& port = "51234",
                           const std::string& state = k_state) {
    Fields f = {{"native", "loopback"}, {"port", port}, {"state", state}};
    // The three fixed fields go first, so a case lists just what the user picked or typed.
    f.insert(f.end(), extra.begin(), extra.end());
    return call(service, "POST", "/auth/google", form(f), {}, k_form);
}

// The account the token of a loopback address belongs to ("" when none).
std::string signed_in_as(uint16_t service, const std::string& location, const std::string& state) {
    // The whole start of the address is fixed here, port included, so a redirect to another host
    // or port counts as no sign-in.
    const std::string prefix = "http://127.0.0.1:51234/?token=";
    // rfind with position 0 can match at the very start alone, which makes this a plain "starts
    // with" test.
    if (location.rfind(prefix, 0) != 0) return "";
    // The token ends where "&state=" begins. Those are 7 characters, so amp + 7 is the first
    // character of the state, and the rest of the address must equal it: a further parameter after
    // the state would give "".
    const auto amp = location.find("&state=");
    if (amp == std::string::npos || location.substr(amp + 7) != state) return "";
    const std::string token = location.substr(prefix.size(), amp - prefix.size());
    // A token that merely looks right is not enough: it is used for a real request, and the
    // service names the account it belongs to.
    auto me = call(service, "GET", "/user/me", "", {{"Authorization", "Bearer " + token}});
    return me.status == 200 ? me.body_json().value("username", "") : "";
}

TEST_F(ServiceTest, TheChooserListsEveryAccountAndCarriesThePortAndState) {
    // Index 2 is Cyrus, third in the seed. The name is changed in the running service, so the page
    // has to escape it when it is built.
    svc->with_model([](local_service::Model& m) { m.accounts[2].name = "<b>Cyrus</b> & co"; });
    auto a = call(port, "GET", sign_in_target("51234", k_state));
    ASSERT_EQ(a.status, 200u) << a.body;
    for (const char* shown : {"Ada Lovelace", "@ada", "Brook Mendel", "@brook", "&lt;b&gt;Cyrus&lt;/b&gt; &amp; co",
                              "name=\"password\"", "value=\"51234\"", "value=\"0123456789abcdef0123456789abcdef\""})
        EXPECT_NE(a.body.find(shown), std::string::npos) << shown;
    // Finding the escaped name above would not rule out a second, raw copy elsewhere on the page.
    EXPECT_EQ(a.body.find("<b>Cyrus"), std::string::npos) << "names are escaped";
}

TEST_F(ServiceTest, ASampleAccountOrItsPasswordSendsTheBrowserBackWithATokenAndTheSameState) {
    struct Case {
        const char* what;
        Fields fields;
        const char* user;
    };
    // Account "2" is Brook's id in the seed. Cyrus has no e-mail address there, so his case can
    // pass by user name alone.
    const Case cases[] = {
        {"picked", {{"account", "2"}, {"password", "secret-brook"}}, "brook"},
        {"by e-mail", {{"login", "ada@example.test"}, {"password", "secret-ada"}}, "ada"},
        {"by user name", {{"login", "cyrus"}, {"password", "secret-cyrus"}}, "cyrus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = choose(port, c.fields);
        // A 303 makes the browser fetch the new address with GET, so the posted password is not
        // sent on to the app.
        ASSERT_EQ(a.status, 303u) << a.body;
        EXPECT_EQ(signed_in_as(port, a.location, k_state), c.user) << a.location;
    }
    // Any state the app made up comes back as it was: only the app can judge it.
    auto odd = choose(port, {{"account", "1"}, {"password", "secret-ada"}}, "51234", "a.B_c~d-9");
    // These characters need no escaping in a URL, so the state can be compared with the address as
    // it is, without decoding.
    EXPECT_EQ(signed_in_as(port, odd.location, "a.B_c~d-9"), "ada") << odd.location;
}

TEST_F(ServiceTest, AWrongPasswordOrAnUnknownAccountShowsTheChooserAgainWithoutLeaving) {
    // 401 stands for a password that does not fit, and 400 for an account value that names nobody:
    // the seed's ids end at 3, and "two" is no number. In the sixth case Brook's login and
    // password are right, but the picked account 1 is Ada's, so the pick decides whose password is
    // checked.
    const std::pair<Fields, unsigned> cases[] = {
        {{{"login", "ada"}, {"password", "secret-brook"}}, 401},
        {{{"login", "nobody"}, {"password", "secret-ada"}}, 401},
        {{{"login", ""}, {"password", ""}}, 401},
        {{{"account", "1"}}, 401},
        {{{"account", "1"}, {"password", "secret-brook"}}, 401},
        {{{"account", "1"}, {"login", "brook"}, {"password", "secret-brook"}}, 401},
        {{{"account", "99"}}, 400},
        {{{"account", "two"}}, 400},
    };
    for (const auto& [fields, status] : cases) {
        SCOPED_TRACE(fields[0].second);
        auto a = choose(port, fields);
        EXPECT_EQ(a.status, status) << a.body;
        // With no location the browser stays on the service's page and the app gets nothing.
        EXPECT_TRUE(a.location.empty()) << a.location;
        EXPECT_NE(a.body.find("Choose an account"), std::string::npos);
        // The wording follows the status, and an unknown login gets the same sentence as a wrong
        // password, so the page does not tell which names exist.
        EXPECT_NE(a.body.find(status == 401 ? "Invalid email or password." : "That account is not here any more."),
                  std::string::npos);
    }
}

TEST_F(ServiceTest, NoAccountIsEnteredWithoutItsPasswordAndOneMadeHereIsAskedForIt) {
    auto made = call(port, "POST", "/signup",
                     form({{"name", "Nell Quiet"}, {"username", "nell"}, {"email", "nell@example.test"},
                           {"password", "quiet-pass-9"}, {"password_confirm", "quiet-pass-9"}, {"accept_terms", "on"}}),
                     {}, k_form);
    ASSERT_EQ(made.status, 200u) << made.body;
    // Sign-up hands out the id, so it is read back from the model instead of being assumed.
    int32_t nell = 0;
    svc->with_model([&](local_service::Model& m) {
        nell = m.find_username("nell")->id;
        // Ada's new role makes the bare choice of id 1 further down cover a superadmin as well.
        m.find_username("ada")->role = "superadmin";
    });
    const auto page = call(port, "GET", sign_in_target("51234", k_state));
    const auto at = page.body.find("name=\"account\" value=\"" + std::to_string(nell) + "\"");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the part from Nell's account field to the end of her form. Searching the whole page
    // would prove nothing, since the sample accounts' forms have password fields too.
    const std::string nell_form = page.body.substr(at, page.body.find("</form>", at) - at);
    EXPECT_NE(nell_form.find("type=\"password\""), std::string::npos) << "the page asks for the password";
    EXPECT_EQ(nell_form.find("quiet-pass-9"), std::string::npos) << "a password made here is never shown";

    // One account made by sign-up and one from the seed: neither gets in on its id alone.
    for (const std::string& id : {std::to_string(nell), std::string("1")}) {
        SCOPED_TRACE(id);
        auto bare = choose(port, {{"account", id}});
        EXPECT_EQ(bare.status, 401u);
        EXPECT_TRUE(bare.location.empty()) << "no token without the password";
    }
    // The same id with its password works, so the missing password was what caused the refusals
    // above.
    auto typed = choose(port, {{"account", std::to_string(nell)}, {"password", "quiet-pass-9"}});
    ASSERT_EQ(typed.status, 303u) << typed.body;
    EXPECT_EQ(signed_in_as(port, typed.location, k_state), "nell");
}

TEST_F(ServiceTest, ASignInAddressWithoutAUsablePortOrStateIsRefusedWithAPage) {
    const std::string bad_port = "The sign-in address names no valid port of this computer.";
    const std::string bad_state = "The sign-in address carries no valid state value.";
    const std::string not_native = "Only the sign-in of the Tarnwick desktop app is served here.";
    // The cases go in three groups, each with one thing wrong and the rest valid, so the reason on
    // the page can be matched exactly. 0 and 65536 lie just outside the port range 1 to 65535,
    // "80x" catches a parser that stops at the first letter, and 257 characters is one more than a
    // state may have.
    const std::pair<std::string, std::string> cases[] = {
        {"/auth/google?port=51234&state=" + k_state, not_native},
        {"/auth/google?native=web&port=51234&state=" + k_state, not_native},
        {"/auth/google?native=loopback&state=" + k_state, bad_port},
        {sign_in_target("0", k_state), bad_port},
        {sign_in_target("65536", k_state), bad_port},
        {sign_in_target("-1", k_state), bad_port},
        {sign_in_target("80x", k_state), bad_port},
        {"/auth/google?native=loopback&port=51234", bad_state},
        {sign_in_target("51234", ""), bad_state},
        {sign_in_target("51234", "two%20words"), bad_state},
        {sign_in_target("51234", "%3Cscript%3E"), bad_state},
        {sign_in_target("51234", std::string(257, 'a')), bad_state},
    };
    for (const auto& [target, why] : cases) {
        // Cut to 80 characters, or the long state would fill the failure message.
        SCOPED_TRACE(target.substr(0, 80));
        auto a = call(port, "GET", target);
        EXPECT_EQ(a.status, 400u);
        EXPECT_NE(a.body.find("This sign-in cannot go on"), std::string::npos) << a.body;
        EXPECT_NE(a.body.find(why), std::string::npos) << a.body;
        // "%3Cscript%3E" decodes to a script tag, so a page that repeated the refused state
        // unescaped would fail here.
        EXPECT_EQ(a.body.find("<script>"), std::string::npos);
    }
    // The choice is checked again: a form sent by hand gets no token either.
    auto forged = choose(port, {{"account", "1"}}, "0");
    // The form has no password either, which alone would give 401. The 400 shows that the port is
    // checked before the password.
    EXPECT_EQ(forged.status, 400u);
    EXPECT_TRUE(forged.location.empty());
    // The largest port and the longest state are still accepted, which pins both limits from the
    // inside.
    EXPECT_EQ(call(port, "GET", sign_in_target("65535", std::string(256, 'a'))).status, 200u);
}

// Runs on the seed file the build names in LOCAL_SERVICE_SEED, not on the fixture's text, so it
// starts a service of its own. Changing a sample password in that file means changing the list
// below.
TEST(ShippedSeed, EachSampleSignInWorksInTheBrowserAsItDoesWithAPassword) {
    auto model = local_service::load_seed_file(LOCAL_SERVICE_SEED, fixture::test_hash_iterations);
    ASSERT_TRUE(model) << model.error;
    local_service::Service svc(std::move(*model));
    auto started = svc.start(0);
    ASSERT_TRUE(started) << started.error;
    const uint16_t service = *started;
    // The sign-ins the README lists.
    const std::pair<const char*, const char*> samples[] = {
        {"ada", "analytical-engine"}, {"brook", "pea-garden-42"}, {"cyrus", "long-walks-77"}, {"dara", "no-email-here"}};
    // Fetched once before the loop, since a single page offers the four sample accounts together.
    const auto chooser = call(service, "GET", sign_in_target("51234", k_state));
    ASSERT_EQ(chooser.status, 200u);
    for (const auto& [login, password] : samples) {
        SCOPED_TRACE(login);
        // The "email" field of /login also takes a user name. Going through it first tells a wrong
        // seed password apart from a fault in the browser pages.
        auto direct = test_client::post_json(service, "/login", {{"email", login}, {"password", password}});
        ASSERT_EQ(direct.status, 200u) << direct.body;
        const auto user = direct.body_json()["user"];
        EXPECT_NE(chooser.body.find("@" + std::string(login)), std::string::npos) << "offered in the chooser";

        auto typed = choose(service, {{"login", login}, {"password", password}});
        ASSERT_EQ(typed.status, 303u) << typed.body;
        EXPECT_EQ(signed_in_as(service, typed.location, k_state), login);
        // Picked, the sample account comes with its password filled in.
        const std::string filled = "name=\"password\" value=\"" + std::string(password) + "\"";
        EXPECT_NE(chooser.body.find(filled), std::string::npos) << "the sample's password is filled in";
        // The id comes from the login reply. If it were missing, 0 would be sent, and the 303
        // check would fail.
        auto picked = choose(service, {{"account", std::to_string(user.value("id", 0))}, {"password", password}});
        ASSERT_EQ(picked.status, 303u) << picked.body;
        EXPECT_EQ(signed_in_as(service, picked.location, k_state), login);
    }
}

TEST_F(ServiceTest, ThePrivacyAndTermsPagesAreServed) {
    for (const auto& [path, heading] : {std::pair{"/privacy", "Privacy notice"}, std::pair{"/terms", "Terms of use"}}) {
        auto a = call(port, "GET", path);
        EXPECT_EQ(a.status, 200u) << path;
        // The heading is matched with its tags, so the same words in the body text would not
        // count.
        EXPECT_NE(a.body.find(std::string("<h1>") + heading + "</h1>"), std::string::npos) << a.body;
    }
}

}  // namespace
