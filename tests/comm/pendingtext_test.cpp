#include "comm/pendingtext.h"

#include <gtest/gtest.h>

#include <random>

namespace zelt {
namespace {

// Appends and takes from the front in every mix, checked against a plain
// text: the order is kept whenever the taken front is given back.
TEST(PendingText, KeepsItsOrderThroughAppendsAndTakes)
{
    std::mt19937 random(3);
    PendingText text;
    std::string model;
    char next = 0;
    for (int step = 0; step < 20000; ++step) {
        if (random() % 3 != 0) {
            const std::string more(random() % 40, '\0');
            std::string piece;
            for (size_t i = 0; i < more.size(); ++i) piece += next++;
            text.Append(piece);
            model += piece;
        } else {
            const size_t count = random() % 60;
            text.DropFront(count);
            model.erase(0, std::min(count, model.size()));
        }
        ASSERT_EQ(text.View(), model) << "step " << step;
    }
    EXPECT_EQ(text.size(), model.size());
}

TEST(PendingText, TakeEmptiesItAndAssignStartsAnew)
{
    PendingText text;
    text.Append("abcdef");
    text.DropFront(2);
    EXPECT_EQ(text.Take(), "cdef");
    EXPECT_TRUE(text.empty());
    text.Append("gh");
    EXPECT_EQ(text.Take(), "gh");
    text.Append("xyz");
    text.DropFront(1);
    text = "new";
    EXPECT_EQ(text.View(), "new");
    EXPECT_EQ(text.back(), 'w');
    text.DropFront(10);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(std::string(text), "");
}

} // namespace
} // namespace zelt
