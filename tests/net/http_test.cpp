/*
 * Runs the HTTP client against a small scripted server and checks the text helpers around it
 * without a network. Each server takes a handler that turns the raw request into a raw reply, and
 * it keeps the requests so a test can search the exact bytes sent. An empty reply means the server
 * stays silent. Most tests go through perform_sync, which turns the callback into a blocking call.
 * An outcome holds either a response, whatever its status, or an error text.
 */
#include "net/http.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <future>

#include "support/raw_http_server.hpp"

namespace tarnwick::net::http {
namespace {

using test::RawHttpServer;

// Blocks until the callback delivers the outcome, so the client has to run it on another thread;
// otherwise get would wait forever. The promise is captured by reference, which holds because the
// function returns only after the value is set. A second callback would throw from set_value.
Outcome perform_sync(Client& c, Request r) {
    std::promise<Outcome> p;
    auto f = p.get_future();
    c.perform(std::move(r), [&](Outcome o) { p.set_value(std::move(o)); });
    return f.get();
}

TEST(HttpClient, SendsBearerUserAgentAndBodyAndReadsTheReply) {
    RawHttpServer server([](const std::string&) { return RawHttpServer::reply(201, R"({"id":4})"); });
    Client client("Tarnwick/0.1.30");
    Request r;
    r.method = "POST";
    r.url = server.url("/rooms");
    r.bearer = "secret-token";
    r.content_type = "application/json";
    r.body = R"({"name":"x"})";
    auto o = perform_sync(client, r);
    ASSERT_TRUE(o.response) << o.error;
    EXPECT_EQ(o.response->status, 201);
    EXPECT_EQ(o.response->body, R"({"id":4})");
    EXPECT_EQ(o.response->content_type, "application/json");
    // Uses at, so a server that saw no request fails the test with an exception instead of an
    // invalid read.
    auto req = server.requests().at(0);
    EXPECT_NE(req.find("POST /rooms HTTP/1.1"), std::string::npos);
    EXPECT_NE(req.find("Authorization: Bearer secret-token"), std::string::npos);
    EXPECT_NE(req.find("User-Agent: Tarnwick/0.1.30"), std::string::npos);
    EXPECT_NE(req.find("Content-Type: application/json"), std::string::npos);
    EXPECT_NE(req.find(R"({"name":"x"})"), std::string::npos);
}

TEST(HttpClient, MultipartCarriesTheFilePart) {
    RawHttpServer server([](const std::string&) { return RawHttpServer::reply(200, "[]"); });
    Client client("t");
    Request r;
    r.method = "POST";
    r.url = server.url("/upload");
    r.parts.push_back({"file", "notes.txt", "text/plain", "hello\nworld"});
    auto o = perform_sync(client, r);
    ASSERT_TRUE(o.response) << o.error;
    auto req = server.requests().at(0);
    // The client picks the boundary itself, so only the text before it can be compared.
    EXPECT_NE(req.find("multipart/form-data; boundary="), std::string::npos);
    EXPECT_NE(req.find("name=\"file\"; filename=\"notes.txt\""), std::string::npos);
    EXPECT_NE(req.find("hello\nworld"), std::string::npos);
}

// All four methods are sent with no body, content type or parts. Such a request has to end after
// its headers, without even a zero length, also for POST and PUT.
TEST(HttpClient, RequestsWithoutABodyCarryNoBodyHeaders) {
    RawHttpServer server([](const std::string&) { return RawHttpServer::reply(200, "{}"); });
    Client client("t");
    for (const char* method : {"POST", "DELETE", "PUT", "PATCH"}) {
        SCOPED_TRACE(method);
        Request r;
        r.method = method;
        r.url = server.url("/rooms/1/leave");
        r.bearer = "tok";
        auto o = perform_sync(client, r);
        ASSERT_TRUE(o.response) << o.error;
        // One server collects the requests of all four rounds, so the latest is this round's.
        std::string req = server.requests().back();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // request line comes first.
        EXPECT_EQ(req.rfind(std::string(method) + " /rooms/1/leave HTTP/1.1\r\n", 0), 0u) << req;
        EXPECT_EQ(req.find("Content-Type"), std::string::npos) << req;
        EXPECT_EQ(req.find("Content-Length"), std::string::npos) << req;
        EXPECT_EQ(req.find("Transfer-Encoding"), std::string::npos) << req;
    }
}

// Three ways to get no response: nobody listening, a URL that cannot be parsed, and a server that
// never answers. All arrive through the callback as an outcome, not as an exception, and the last
// also sets timed_out.
TEST(HttpClient, TransportFailuresAndSilentServers) {
    Client client("t");
    {
        Request r;
        r.url = "http://127.0.0.1:1/nothing-listens";
        auto o = perform_sync(client, r);
        EXPECT_FALSE(o.response);
        EXPECT_FALSE(o.error.empty());
    }
    {
        Request r;
        r.url = "not a url";
        auto o = perform_sync(client, r);
        EXPECT_FALSE(o.response);
        EXPECT_FALSE(o.error.empty());
    }
    {
        RawHttpServer silent([](const std::string&) { return std::string(); });
        Request r;
        r.url = silent.url("/slow");
        r.timeout = std::chrono::milliseconds(300);
        auto o = perform_sync(client, r);
        EXPECT_FALSE(o.response);
        EXPECT_TRUE(o.timed_out) << o.error;
    }
}

TEST(HttpClient, BodiesLargerThanTheCapAreCutOff) {
    // One reply announces its length, the other is sent in chunks without one.
    RawHttpServer server([](const std::string& req) {
        // The sized reply has 100 bytes. The chunked one has two chunks of hex 3c, which is 60, so
        // 120 in all. Both exceed a cap of 64 and fit one of 200.
        if (req.find("GET /sized") == 0) return RawHttpServer::reply(200, std::string(100, 'a'), "text/plain");
        std::string chunk(60, 'b');
        return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n") +
               "3c\r\n" + chunk + "\r\n3c\r\n" + chunk + "\r\n0\r\n\r\n";
    });
    Client client("t");
    for (const char* path : {"/sized", "/chunked"}) {
        SCOPED_TRACE(path);
        Request r;
        r.url = server.url(path);
        // The first chunk of 60 still fits under 64 and the second brings the total to 120, so the
        // cap has to count across chunks and not per chunk.
        r.max_body = 64;
        auto o = perform_sync(client, r);
        EXPECT_FALSE(o.response);
        EXPECT_EQ(o.error, "the reply is larger than 64 bytes");
        r.max_body = 200;
        auto whole = perform_sync(client, r);
        ASSERT_TRUE(whole.response) << whole.error;
        EXPECT_GE(whole.response->body.size(), 100u);
    }
    // A cap of whole mebibytes is worded in MiB, while 64 above is worded in bytes.
    EXPECT_EQ(too_large_text(std::size_t{256} << 20), "the reply is larger than 256 MiB");
}

// A type needs both halves around the slash, and each parameter needs a value with its quotes
// closed. A line break has to be refused because it would begin another header line within the
// part.
TEST(HttpText, PartTypesMustBeMimeTypes) {
    for (const char* ok : {"image/png", "application/octet-stream", "text/plain; charset=utf-8",
                           "multipart/mixed; boundary=\"a b\"", "application/vnd.api+json"})
        EXPECT_FALSE(mime_problem(ok)) << ok;
    for (const char* bad : {"", "png", "image/", "/png", "image/png extra", "text/plain; charset", "a b/c",
                            "text/plain; x=\"open", "image/png\r\nX-Injected: 1"})
        EXPECT_TRUE(mime_problem(bad)) << bad;
}

TEST(HttpClient, ManyRequestsRunSideBySide) {
    // One silent request must not hold back the others.
    RawHttpServer server([](const std::string& req) {
        if (req.find("/silent") != std::string::npos) return std::string();
        return RawHttpServer::reply(200, "ok", "text/plain");
    });
    // Made before the client: the client's end cancels the silent request
    // and still answers it.
    std::promise<Outcome> slow;
    Client client("t");
    Request silent;
    silent.url = server.url("/silent");
    // Far longer than the five quick requests need, so the silent one is still open when they are
    // done.
    silent.timeout = std::chrono::milliseconds(5000);
    client.perform(silent, [&](Outcome o) { slow.set_value(std::move(o)); });
    for (int i = 0; i < 5; ++i) {
        Request r;
        r.url = server.url("/fast");
        auto o = perform_sync(client, r);
        ASSERT_TRUE(o.response) << o.error;
        EXPECT_EQ(o.response->body, "ok");
    }
    // A wait of zero only asks whether the outcome is there. Had the client worked in turn, the
    // quick requests would have finished after the silent one and this would be ready.
    EXPECT_EQ(slow.get_future().wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
}

TEST(HttpClient, AwaitableCompletesOnTheCallersExecutor) {
    RawHttpServer server([](const std::string&) { return RawHttpServer::reply(404, R"({"error":"no"})"); });
    Client client("t");
    boost::asio::io_context io;
    // Starts at 0, which differs from the -1 stored for a missing response, so a coroutine that
    // never got that far can be told apart.
    long status = 0;
    std::thread::id ran_on;
    boost::asio::co_spawn(
        io,
        [&]() -> boost::asio::awaitable<void> {
            Request r;
            r.url = server.url("/x");
            Outcome o = co_await async_perform(client, r, boost::asio::use_awaitable);
            status = o.response ? o.response->status : -1;
            ran_on = std::this_thread::get_id();
        },
        boost::asio::detached);
    // Runs the coroutine on this thread and returns once it has finished, so both results can be
    // read without a lock. The thread check shows that the coroutine resumed here and not on a
    // thread of the client.
    io.run();
    EXPECT_EQ(status, 404);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(HttpText, BodyDecodedByItsCharsetWithBadBytesReplaced) {
    struct Case {
        const char* content_type;
        std::string body;
        std::string text;
    };
    // Byte E9 is é in Latin-1 and becomes C3 A9. An unknown charset is read as UTF-8. The
    // surrogate's three bytes give three replacement marks, but a sequence cut off at the end
    // gives one. The literals are split before "b" because a hex escape would take that letter as
    // another digit.
    const Case cases[] = {
        {"application/json", "{\"a\":\"\xC3\xA9\"}", "{\"a\":\"\xC3\xA9\"}"},
        {"", "plain", "plain"},
        {"text/plain; charset=ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
        {"text/plain; charset=\"latin1\"", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {"application/json; charset=utf-8", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"application/json", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate
        {"application/json", "cut \xE2\x82", "cut \xEF\xBF\xBD"},  // one for the cut-off prefix
        {"text/plain; charset=no-such-charset", "x\xC3\xA9", "x\xC3\xA9"},
    };
    for (const auto& c : cases) {
        Response r;
        r.content_type = c.content_type;
        r.body = c.body;
        EXPECT_EQ(body_text(r), c.text) << c.content_type;
    }
}

TEST(HttpText, ReasonPhrasesAndEncodings) {
    EXPECT_EQ(reason_phrase(404), "Not Found");
    EXPECT_EQ(reason_phrase(500), "Internal Server Error");
    EXPECT_EQ(reason_phrase(503), "Service Unavailable");
    EXPECT_EQ(reason_phrase(499), "<unknown status code>");
    // The slash is escaped too, so a value remains one segment, and a space becomes %20.
    EXPECT_EQ(encode_path_segment("a b/c?d#e%"), "a%20b%2Fc%3Fd%23e%25");
    EXPECT_EQ(encode_path_segment("db-12"), "db-12");
    EXPECT_EQ(encode_path_segment("\xC3\xA9"), "%C3%A9");
    // In a form a space becomes a plus, so a real plus has to be written as %2B.
    EXPECT_EQ(encode_form_value("a b&c=d+e"), "a+b%26c%3Dd%2Be");
    // Only the characters inside values are escaped; the = and & that join the pairs stay, so the
    // & of the password becomes %26.
    EXPECT_EQ(encode_form({{"email", "a@b.c"}, {"password", "p w&"}}), "email=a%40b.c&password=p+w%26");
}

}  // namespace
}  // namespace tarnwick::net::http
