// Memory over real sockets, measured as the process's resident size: an
// upload is kept once and a refused one not at all, a room keeps its latest
// lines up to its bound, and a connection that reads nothing is closed once
// too much waits for it, so no client grows the service without end.
#include "fixture.hpp"

#include <fstream>

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;
using namespace std::chrono_literals;

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;

constexpr size_t MiB = size_t{1} << 20;

// Resident memory of this process, which runs the service.
size_t resident() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// Uploads `size` bytes as a room's file, written from one small buffer so
// that the test itself holds no copy; the answer's status.
unsigned upload(uint16_t port, const std::string& token, size_t size) {
    asio::io_context ioc;
    asio::ip::tcp::socket socket(ioc);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return 0;
    const std::string opening = "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n";
    const std::string closing = "\r\n--XyZ--\r\n";
    const std::string head = "POST /rooms/1/files HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                             "\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: " +
                             std::to_string(opening.size() + size + closing.size()) + "\r\n\r\n" + opening;
    static const std::string chunk(64 * 1024, 'x');
    asio::write(socket, asio::buffer(head), ec);
    for (size_t sent = 0; !ec && sent < size; sent += chunk.size())
        asio::write(socket, asio::buffer(chunk.data(), std::min(chunk.size(), size - sent)), ec);
    if (!ec) asio::write(socket, asio::buffer(closing), ec);
    boost::beast::flat_buffer buf;
    http::response<http::string_body> res;
    if (!ec) http::read(socket, buf, res, ec);
    return ec ? 0 : res.result_int();
}

TEST_F(ServiceTest, AnUploadIsKeptOnceAndARefusedOneNotAtAll) {
    const std::string token = svc->sign_in("ada");
    const size_t accepted = 9 * MiB + MiB / 2, refused = 10 * MiB + MiB / 2;
    // One of each first, so that what the allocator sets up once is not counted.
    ASSERT_EQ(upload(port, token, accepted), 200u);
    ASSERT_EQ(upload(port, token, refused), 413u);
    const size_t before = resident();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(upload(port, token, accepted), 200u);
    const size_t kept = resident();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(upload(port, token, refused), 413u);
    const size_t after = resident();
    const double stored = 20.0 * accepted / MiB, grown = double(kept - before) / MiB, refused_grown = double(after - kept) / MiB;
    RecordProperty("stored_mib", std::to_string(stored));
    RecordProperty("grown_mib", std::to_string(grown));
    RecordProperty("refused_grown_mib", std::to_string(refused_grown));
    // Under AddressSanitizer freed memory sits in quarantine and every block
    // carries red zones: resident memory says nothing of the service there.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(grown, stored * 1.3) << "20 uploads of " << accepted / MiB << " MiB grew the service by " << grown << " MiB";
    EXPECT_LT(refused_grown, 40.0) << "20 refused uploads grew the service by " << refused_grown << " MiB";
#endif
}

TEST_F(ServiceTest, ARoomKeepsItsLatestLinesAndAConnectionThatReadsNothingIsClosed) {
    svc->with_model([](local_service::Model& m) { m.history_limit = 500; });
    auto ada = joined("ada");
    ada->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    ASSERT_TRUE(ada->next_of("Users"));
    // Brook enters the room and then never reads again.
    auto brook = joined("brook");
    brook->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
    ASSERT_TRUE(svc->wait_connection([](const auto& c) { return c.user == "db-2" && c.room == 1; }, 10s));

    const std::string text(8 * 1024, 'w');
    const size_t before = resident();
    const int lines = 8000;  // 64 MiB of text
    for (int i = 0; i < lines; ++i) {
        ada->send({{"type", "Chat"}, {"message", std::to_string(i) + text}, {"reply_to", nullptr}});
        ASSERT_TRUE(ada->next_of("UserChat", 10s)) << "line " << i;
    }
    const double grown = double(resident() - before) / MiB;
    RecordProperty("grown_mib", std::to_string(grown));
#ifndef __SANITIZE_ADDRESS__  // quarantine and red zones, as above
    EXPECT_LT(grown, 48.0) << lines << " lines of 8 KiB grew the service by " << grown << " MiB";
#endif
    EXPECT_TRUE(svc->wait_connections(1, 10s)) << "the connection that reads nothing is still open";
    svc->with_model([&](local_service::Model& m) {
        const auto& kept = m.room(1)->lines;
        ASSERT_EQ(kept.size(), 500u);
        EXPECT_EQ(kept.back().message, std::to_string(lines - 1) + text);
        EXPECT_EQ(kept.front().message, std::to_string(lines - 500) + text);
    });
}

}  // namespace
