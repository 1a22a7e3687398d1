// The local link's frames, names and execute-string words.
#include "comm/linkmessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

// Builds the expected frame by hand, independently of the encoder: the body's size in four bytes,
// high byte first, then the body. A 10-byte body gets the prefix 00 00 00 0A.
std::string Frame(std::string body)
{
    std::string frame;
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((body.size() >> shift) & 0xFF);
    return frame + body;
}

TEST(LinkFrames, MessagesComeBackWholeHoweverTheStreamIsCut)
{
    // The execute text is built with its size, 17, because it holds a NUL; built from the bare
    // literal it would end after the blank.
    const std::vector<LinkMessage> messages = {
        {LinkOp::Initiate, "EngTest", ""},
        {LinkOp::Execute, "", std::string("Freq=151.625 \0\xff\r\n", 17)},
        {LinkOp::Data, "labelDdeSrc", ""},
        {LinkOp::Terminate, "", ""},
    };
    std::string stream;
    for (const LinkMessage& message : messages) stream += EncodeLinkMessage(message);
    EXPECT_EQ(EncodeLinkMessage(messages[0]), Frame(std::string("\x01\x00\x07", 3) + "EngTest"));

    // Pieces of 1 and 3 bytes cut even the four-byte size, so the reader has to keep a partial
    // prefix between calls. The last size hands over all four messages in one Append, and Next
    // must give them one by one.
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{7}, stream.size()}) {
        LinkFrameReader reader;
        std::vector<LinkMessage> taken;
        for (size_t at = 0; at < stream.size(); at += piece) {
            reader.Append(std::string_view(stream).substr(at, piece));
            while (std::optional<LinkMessage> message = reader.Next()) taken.push_back(*message);
        }
        EXPECT_EQ(taken, messages) << "pieces of " << piece;
        EXPECT_FALSE(reader.Failed());
    }
    // Nothing too long is framed.
    EXPECT_EQ(EncodeLinkMessage({LinkOp::Execute, "", std::string(kMaxLinkBody, 'x')}), "");
}

// A malformed frame fails the reader for good, whatever follows it.
TEST(LinkFrames, MalformedFramesFailTheReader)
{
    const std::string good = EncodeLinkMessage({LinkOp::Reply, "", "ok"});
    // Sizes are given because the bodies hold NULs. The last case announces 0x00100001 bytes,
    // 1048577, but far fewer follow: the reader has to fail on the size alone instead of waiting
    // for the rest.
    const std::pair<const char*, std::string> cases[] = {
        {"body shorter than its header", Frame(std::string("\x06\x00", 2))},
        {"unknown kind", Frame(std::string("\x2a\x00\x00", 3))},
        {"kind zero", Frame(std::string("\x00\x00\x00", 3))},
        {"name longer than the body", Frame(std::string("\x06\x00\x09", 3) + "ab")},
        {"body over the limit", std::string("\x00\x10\x00\x01\x06\x00\x00", 7)},
    };
    for (const auto& [what, bad] : cases) {
        LinkFrameReader reader;
        reader.Append(bad + good);
        EXPECT_FALSE(reader.Next().has_value()) << what;
        EXPECT_TRUE(reader.Failed()) << what;
        reader.Append(good);
        EXPECT_FALSE(reader.Next().has_value()) << what;
    }
}

TEST(LinkNames, LettersDigitsAndThreeMarksUpTo64)
{
    for (const std::string& name : std::vector<std::string>{"zelt", "EngTest", "labelDdeSrc", "a-b_c.9", std::string(64, 'x')})
        EXPECT_TRUE(IsValidLinkName(name)) << name;
    // The length limit is exact: 64 characters pass above, 65 fail here.
    for (const std::string& name : std::vector<std::string>{"", "a/b", "../x", "a b", "a|b", "\xe9t\xe9", std::string(65, 'x')})
        EXPECT_FALSE(IsValidLinkName(name)) << name;
}

// Words are whole: "MASTER" holds no "AS", "TXONE" no "TXON".
TEST(LinkWords, KeysAndWordsAreFoundAsWholeWords)
{
    const std::string text = "MASTER Freq=151.625  TXON 3 Adjust2=100 App=";
    EXPECT_FALSE(HasLinkWord(text, "AS"));
    EXPECT_TRUE(HasLinkWord(text, "TXON"));
    EXPECT_FALSE(HasLinkWord("TXONE", "TXON"));
    EXPECT_EQ(LinkWordValue(text, "Freq="), "151.625");
    EXPECT_EQ(LinkWordValue(text, "App="), ""); // present, empty
    // An absent key answers nullopt, which keeps it apart from a key that is present with an empty
    // value.
    EXPECT_EQ(LinkWordValue(text, "Item="), std::nullopt);
    EXPECT_EQ(LinkWordValue("XApp=a", "App="), std::nullopt);
    // Only the start of a key must fall on a word's start: "Adjust" without "=" is found in
    // "Adjust2=100".
    EXPECT_TRUE(LinkWordValue(text, "Adjust").has_value());
    EXPECT_EQ(LinkWordAfter(text, "TXON"), "3");
    EXPECT_EQ(LinkWordAfter("TXON", "TXON"), "");
}

} // namespace
} // namespace zelt
