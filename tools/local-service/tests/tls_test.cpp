// TLS: the service with a throw-away certificate answers https and wss to a
// client that checks the chain and the host name; a client trusting another
// CA is turned away.
#include "fixture.hpp"
#include "test_certificates.hpp"

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <filesystem>
#include <unistd.h>

using fixture::json;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Runs a real service on a loopback port with freshly generated certificate files and talks to it
// as a TLS client. SetUp writes the files, starts the service and records the port; the tests then
// build a context from a chosen CA file and pass a stream to handshake, which connects and
// negotiates. The context must outlive the setup of its streams, and TearDown undoes everything
// after each test. A separate test covers starting with files that do not exist.
class TlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("tarnwick-tls-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        auto files = local_service::make_test_certificates(dir.string());
        ASSERT_TRUE(files) << files.error;
        certs = *files;
        local_service::Options o;
        o.cert_file = certs.cert_file;
        o.key_file = certs.key_file;
        o.host_name = "localhost";
        svc = std::make_unique<local_service::Service>(fixture::model(), o);
        // Port 0 lets the system pick a free port, so the number to connect to is known only from
        // the result.
        auto p = svc->start(0);
        ASSERT_TRUE(p) << p.error;
        port = *p;
    }
    void TearDown() override {
        // The service goes first, so its certificate files outlive it. After a failed SetUp svc
        // may still be null, and reset accepts that.
        svc.reset();
        std::filesystem::remove_all(dir);
    }

    // A client context that trusts only `ca` and checks the name "localhost".
    asio::ssl::context client_context(const std::string& ca) {
        asio::ssl::context ctx(asio::ssl::context::tls_client);
        // The system's default CA paths are not loaded, so this file alone decides which chains
        // verify.
        ctx.load_verify_file(ca);
        ctx.set_verify_mode(asio::ssl::verify_peer);
        return ctx;
    }

    // Returns the first error from connecting or negotiating; an error code that tests false means
    // success.
    beast::error_code handshake(beast::ssl_stream<beast::tcp_stream>& s) {
        beast::error_code ec;
        beast::get_lowest_layer(s).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        if (ec) return ec;
        // The connection is made by IP address, so the name must be supplied separately, here for
        // SNI and below for the certificate check. Both must be set before the handshake that uses
        // them.
        SSL_set_tlsext_host_name(s.native_handle(), "localhost");
        s.set_verify_callback(asio::ssl::host_name_verification("localhost"));
        s.handshake(asio::ssl::stream_base::client, ec);
        return ec;
    }

    std::filesystem::path dir;
    local_service::TestCertificates certs;
    std::unique_ptr<local_service::Service> svc;
    uint16_t port = 0;
};

TEST_F(TlsTest, HttpsAndWssWorkForAClientThatChecksTheCertificate) {
    EXPECT_EQ(svc->base_url(), "https://localhost:" + std::to_string(port));
    asio::io_context ioc;
    auto ctx = client_context(certs.ca_file);

    beast::ssl_stream<beast::tcp_stream> https(ioc, ctx);
    ASSERT_FALSE(handshake(https));
    http::request<http::string_body> req{http::verb::post, "/login", 11};
    req.set(http::field::host, "localhost");
    req.set(http::field::content_type, "application/json");
    req.body() = json{{"email", "ada"}, {"password", "secret-ada"}}.dump();
    // Derives Content-Length from the body, so it has to follow the body assignment.
    req.prepare_payload();
    http::write(https, req);
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    http::read(https, buf, res);
    ASSERT_EQ(res.result_int(), 200u) << res.body();
    std::string token = json::parse(res.body()).at("token");

    websocket::stream<beast::ssl_stream<beast::tcp_stream>> wss(ioc, ctx);
    // TCP and TLS must be up on the inner layer before the WebSocket upgrade can travel over it.
    ASSERT_FALSE(handshake(wss.next_layer()));
    wss.handshake("localhost", "/ws?token=" + token);
    beast::flat_buffer frame;
    wss.read(frame);
    EXPECT_EQ(json::parse(beast::buffers_to_string(frame.data())), (json{{"type", "Connected"}, {"your_id", "db-1"}}));
}

TEST_F(TlsTest, AClientTrustingAnotherAuthorityIsRefused) {
    // Nested under dir, so TearDown removes it too.
    auto other_dir = dir / "other";
    std::filesystem::create_directories(other_dir);
    auto other = local_service::make_test_certificates(other_dir.string());
    ASSERT_TRUE(other) << other.error;
    asio::io_context ioc;
    auto ctx = client_context(other->ca_file);
    beast::ssl_stream<beast::tcp_stream> https(ioc, ctx);
    EXPECT_TRUE(handshake(https));
    // The failed handshake leaves the service serving others.
    auto good_ctx = client_context(certs.ca_file);
    beast::ssl_stream<beast::tcp_stream> again(ioc, good_ctx);
    EXPECT_FALSE(handshake(again));
}

TEST(Tls, MissingCertificateIsAClearStartFailure) {
    local_service::Options o;
    o.cert_file = "/nonexistent/server.pem";
    o.key_file = "/nonexistent/server.key";
    local_service::Service svc(fixture::model(), o);
    auto p = svc.start(0);
    // Stops here if the start succeeded, since the error text is meaningful only on failure.
    ASSERT_FALSE(p);
    EXPECT_NE(p.error.find("/nonexistent/server.pem"), std::string::npos) << p.error;
}

}  // namespace
