// The fuzz target's seed corpus holds valid input: every frame reads as a
// server message (the "_reply" files are REST bodies and read as records).
#include "protocol/chat_entries.hpp"
#include "protocol/server_message.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnwick::protocol {
namespace {

TEST(FuzzCorpus, SeedsAreValid) {
    std::filesystem::path dir = std::filesystem::path(TARNWICK_SOURCE_DIR) / "tests" / "fuzz" / "corpus";
    int frames = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string name = file.path().stem().string();
        if (name == "pins_reply") {
            EXPECT_TRUE(read_text<std::vector<ChatEntry>>(text.str()).ok()) << name;
        } else if (name == "upload_reply") {
            EXPECT_TRUE(read_text<FileRef>(text.str()).ok()) << name;
        } else {
            Result<ServerMessage> msg = read_server_message(text.str());
            EXPECT_TRUE(msg.ok()) << name << ": " << (msg.ok() ? "" : msg.error());
            ++frames;
        }
    }
    EXPECT_GT(frames, 0) << "no seed corpus in " << dir;
}

}  // namespace
}  // namespace tarnwick::protocol
