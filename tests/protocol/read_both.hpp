// Test helper: reads one JSON text through both readers (from text, and from
// the buffered value) and checks they agree: the same value, or the same
// error, the text reader's followed by " at line {} column {}".
#pragma once

#include "protocol/reader.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>

namespace tarnwick::protocol::testing {

// The common outcome: the value read, or the error text without position.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::string error;
};

template <class T>
Outcome<T> read_both(std::string_view json) {
    Outcome<T> out;
    Result<T> from_text = read_text<T>(json);
    Result<Document> buffered = parse_value(json);
    EXPECT_TRUE(buffered.ok()) << json;
    if (!buffered.ok()) return out;
    Result<T> from_value = read_buffered<T>(buffered->root());
    EXPECT_EQ(from_text.ok(), from_value.ok()) << json;
    if (from_text.ok() && from_value.ok()) {
        EXPECT_TRUE(from_text.value() == from_value.value()) << json;
        out.value = std::move(from_text.value());
        return out;
    }
    if (!from_text.ok() && !from_value.ok()) {
        static const std::regex position(" at line [0-9]+ column [0-9]+$");
        EXPECT_TRUE(std::regex_search(from_text.error(), position)) << from_text.error();
        EXPECT_FALSE(std::regex_search(from_value.error(), position)) << from_value.error();
        EXPECT_EQ(std::regex_replace(from_text.error(), position, ""), from_value.error()) << json;
        out.error = from_value.error();
    }
    return out;
}

}  // namespace tarnwick::protocol::testing
