// Pasted lines as tasks: the list marks people paste along come off, in
// their order only, and lines left empty are dropped.
#include "tasks/pasted_lines.hpp"

#include <gtest/gtest.h>

namespace tarnwick::tasks {
namespace {

TEST(StripBullet, TakesOffListMarksInTheirOrderOnly) {
    struct Case {
        const char* line;
        const char* task;
    };
    const Case cases[] = {
        {"- [ ] Buy milk", "Buy milk"},
        {"\xE2\x80\xA2\xE2\x80\xA2 Buy milk", "Buy milk"},
        {"*-\xE2\x80\xA2 mixed", "mixed"},
        {"12) Call Brook", "Call Brook"},
        {"3. Pack", "Pack"},
        {"[]4.Pack", "Pack"},
        {"7. ", ""},
        {"2024", "2024"},
        {"3a. Pack", "3a. Pack"},
        {"[ ] 2. Pack", "2. Pack"},  // white space after the box keeps the number
        {"[x] Done already", "[x] Done already"},
        {" \xE2\x80\xA2-* ", ""},
        {"\xE2\x80\xA2 - Pack", "- Pack"},  // marks end at the first space
        {"  plain text  ", "plain text"},
        {"\xE3\x80\x80wide space\xE3\x80\x80", "wide space"},  // U+3000 is white space too
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_bullet(c.line), c.task) << '"' << c.line << '"';
}

TEST(TasksOfLines, OneTaskPerLineThatIsNotEmpty) {
    EXPECT_EQ(tasks_of_lines("Milk\r\n\r\n  \r\nBread\r\n"), (std::vector<std::string>{"Milk", "Bread"}));
    EXPECT_EQ(tasks_of_lines("- one\n2) two\n\n* [ ] three\n\xE2\x80\xA2 four"),
              (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_TRUE(tasks_of_lines("").empty());
    EXPECT_TRUE(tasks_of_lines("\n\n-\n").empty());
    for (const auto& t : tasks_of_lines("a\r\nb\r")) EXPECT_EQ(t.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::tasks
