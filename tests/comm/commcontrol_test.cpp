/*
 * Pins down the parsing of "baud,parity,data,stop" line settings, and checks the test doubles
 * themselves: the fake serial control and the recording message service. The fake logs each set as
 * "Name=Value", refuses by property name until told to succeed again, and reports events through a
 * callback. Other port tests assert on those logs and refusals, so a change in the fake's
 * behaviour should show here first. The tests share no state; each builds its own objects.
 */
#include "core/appfolders.h"
#include "comm/commcontrol.h"
#include "core/messageservice.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelt {
namespace {

using test::FakeCommControl;
using test::RecordingMessageService;
using test::TempDir;

TEST(CommSettings, ParsesTheFourFields)
{
    struct Case { const char* text; bool ok; int32_t baud = 0; char parity = 0; int dataBits = 0; int stopBits = 0; };
    // Accepted parity letters may be upper case but come back lower case, as "E" gives 'e'. The
    // refusals cover zero, negative and overflowing rates, a missing or extra field, a leading
    // blank and a fraction such as "1.5", which is not cut to 1.
    const Case cases[] = {
        {"9600,n,8,1", true, 9600, 'n', 8, 1},
        {"115200,E,7,2", true, 115200, 'e', 7, 2},
        {"300,o,5,1", true, 300, 'o', 5, 1},
        {"1200,M,6,1", true, 1200, 'm', 6, 1},
        {"2400,s,8,2", true, 2400, 's', 8, 2},
        {"0,n,8,1", false}, {"-9600,n,8,1", false}, {"96x0,n,8,1", false}, {"99999999999,n,8,1", false},
        {"9600,x,8,1", false}, {"9600,,8,1", false}, {"9600,ne,8,1", false},
        {"9600,n,4,1", false}, {"9600,n,9,1", false}, {"9600,n,8,0", false}, {"9600,n,8,3", false},
        {"9600,n,8,1.5", false}, {"9600,n,8", false}, {"9600,n,8,1,", false}, {"", false}, {" 9600,n,8,1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // These starting values match no accepted row, so a field the parser forgot to write would
        // fail the comparison.
        CommLineFormat format{1, 'z', 0, 0};
        const CommStatus status = ParseCommSettings(c.text, format);
        EXPECT_EQ(status.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(format.baudRate, c.baud);
            EXPECT_EQ(format.parity, c.parity);
            EXPECT_EQ(format.dataBits, c.dataBits);
            EXPECT_EQ(format.stopBits, c.stopBits);
        } else {
            EXPECT_NE(status.error().find(c.text), std::string::npos) << status.error();
            EXPECT_EQ(format.baudRate, 1); // untouched
        }
    }
}

TEST(FakeCommControl, RecordsSetsInOrderAndRefusesAsScripted)
{
    FakeCommControl fake;
    fake.SetRTSEnabled(true);
    fake.SetDTREnabled(false);
    fake.SetHandshaking(2);
    fake.SetSettings("1200,e,7,1");
    EXPECT_EQ(fake.sets, (std::vector<std::string>{"RTSEnabled=True", "DTREnabled=False", "Handshaking=2",
                                                   "Settings=1200,e,7,1"}));
    // The result follows the order of the sets, not the order of the names asked for.
    EXPECT_EQ(fake.SetsOf({"Handshaking", "RTSEnabled"}), (std::vector<std::string>{"RTSEnabled=True", "Handshaking=2"}));

    fake.Fail("PortOpen", "No such device");
    const CommStatus refused = fake.SetPortOpen(true);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "No such device");
    EXPECT_FALSE(fake.PortOpen());
    EXPECT_EQ(fake.sets.back(), "PortOpen=True"); // the attempt is recorded
    fake.Succeed("PortOpen");
    EXPECT_TRUE(fake.SetPortOpen(true).ok());

    fake.Fail("CTSState", "no lines");
    fake.cts = true;
    EXPECT_FALSE(fake.CTSState().ok());
    fake.Succeed("CTSState");
    EXPECT_TRUE(fake.CTSState().value);
    // An unknown parity letter is refused, and the earlier settings stay in force.
    EXPECT_FALSE(fake.SetSettings("9600,q,8,1").ok());
    EXPECT_EQ(fake.Settings(), "1200,e,7,1");
}

TEST(FakeCommControl, OutputIsAllOrNothingAndInputAndEventsAreScripted)
{
    FakeCommControl fake;
    std::vector<int> events;
    fake.SetOnComm([&](int code) { events.push_back(code); });

    EXPECT_FALSE(fake.SetOutputData("x").ok()); // closed
    fake.SetPortOpen(true);
    // With room for 4, "abc" leaves one place; "de" needs two, so neither of its characters
    // reaches the wire and the count stays 3.
    fake.SetOutputBufferSize(4);
    EXPECT_TRUE(fake.SetOutputData("abc").ok());
    EXPECT_FALSE(fake.SetOutputData("de").ok()); // one free place only
    EXPECT_EQ(fake.wire, "abc");
    EXPECT_EQ(fake.OutputBufferCount().value, 3);
    // Draining empties the output count and also raises the send event that heads the list
    // expected at the end.
    fake.DrainOutput();
    EXPECT_EQ(fake.OutputBufferCount().value, 0);

    fake.driverQueue = {7, 3};
    EXPECT_EQ(fake.ClearCommError().value, 7);
    EXPECT_EQ(fake.ClearCommError().value, 3);
    EXPECT_EQ(fake.ClearCommError().value, 3); // the last reading stays
    EXPECT_EQ(fake.driverQueueReads, 3);

    // Receiving queues the bytes and raises one event; reading takes them all out, so a second
    // read is empty.
    fake.Receive("OK\r\n");
    EXPECT_EQ(fake.InputBufferCount().value, 4);
    EXPECT_EQ(fake.InputData().value, "OK\r\n");
    EXPECT_EQ(fake.InputData().value, "");
    fake.RaiseEvent(kCommEvCts);
    EXPECT_EQ(events, (std::vector<int>{kCommEvSend, kCommEvReceive, kCommEvCts}));
}

TEST(MessageService, DefaultTitleScriptedAnswersAndDefaultButton)
{
    // ShowMessage is a free function, so the recorder must exist before the first call for its
    // messages to land here.
    RecordingMessageService messages;
    EXPECT_EQ(ShowMessage("Hello"), MessageAnswer::Ok);
    messages.answers.push_back(MessageAnswer::No);
    EXPECT_EQ(ShowMessage("Save Data before closing?", MessageIcon::Question, MessageButtons::YesNoCancel, "Save Data"),
              MessageAnswer::No);
    // The one scripted answer is used up by now, so the default button replies: index 1, counted
    // from 0, is Cancel.
    EXPECT_EQ(ShowMessage("Retry?", MessageIcon::None, MessageButtons::RetryCancel, "", 1), MessageAnswer::Cancel);
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0], (Message{"Hello", "ZELT", MessageIcon::None, MessageButtons::Ok, 0}));
    EXPECT_EQ(messages.messages[1].title, "Save Data");
    EXPECT_EQ(messages.messages[1].icon, MessageIcon::Question);
    EXPECT_EQ(ButtonAnswer(MessageButtons::AbortRetryIgnore, 2), MessageAnswer::Ignore);
    // Two buttons have no index 5, so the first one answers.
    EXPECT_EQ(ButtonAnswer(MessageButtons::YesNo, 5), MessageAnswer::Yes);
}

} // namespace
} // namespace zelt
