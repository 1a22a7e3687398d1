// The production test window driven by a test-automation program over the
// local link: the words of an execute string, what each puts on the wire,
// the replies on labelDdeSrc in the order a peer hears them, the link back
// to the automation program's item, and the end of the conversation.
#include "prodtestfixture.h"
#include "support/linkpeers.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zelt {
namespace {

using Commands = std::vector<std::string>;

class ProdTestLink : public test::ProdTestWindowTest {
protected:
    // Opens the window ready, with a peer in conversation with "EngTest"
    // and another that advises the replies.
    formProdTest& OpenLinked(bool linkBack = true)
    {
        formProdTest& form = OpenReady();
        peer = link.Converse("EngTest");
        EXPECT_NE(peer, nullptr);
        replies = link.Advise("EngTest", "labelDdeSrc");
        EXPECT_NE(replies, nullptr);
        replies->heard.clear(); // the design text "Source"
        if (linkBack) EXPECT_TRUE(Execute("App=auto Topic=Script Item=Command"));
        return form;
    }
    bool Execute(const std::string& command) { return test::ProgramLink::Execute(*peer, command); }

    test::ProgramLink link;
    test::OutsideProgram automation{link.transport, "auto", "Script", "Command"};
    std::unique_ptr<LinkChannel> peer;
    std::unique_ptr<test::ProgramLink::Adviser> replies;
};

TEST_F(ProdTestLink, NamesOfTheLinkBackMakeItOnceAndItsItemActsLikeAnExecuteString)
{
    formProdTest& form = OpenLinked(false);
    automation.value = "TXOFF";
    line.modem.silent = true;
    // Each name alone makes no link; the third makes it, and the item's text
    // is handled at once.
    EXPECT_TRUE(Execute("App=auto"));
    EXPECT_TRUE(Execute("Topic=Script"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_TRUE(Execute("Item=Command"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    EXPECT_EQ(form.labelTest->text(), "App=auto Topic=Script Item=Command");
    EXPECT_EQ(Sent(), Commands{"U"});
    EXPECT_EQ(replies->heard, (Commands{"OK Rx"}));

    automation.SetItem("TXON");
    EXPECT_EQ(Sent(), Commands{"K"});
    EXPECT_TRUE(form.Transmitting());
    EXPECT_EQ(replies->heard, (Commands{"OK Rx", "OK Tx"}));
    // Names of a link that is up change nothing.
    EXPECT_TRUE(Execute("App=other Topic=x Item=y"));
    EXPECT_EQ(form.ddeLink.linkTopic, "auto|Script");
}

// Each word's wire effect and reply; words are whole: "MASTER" asks for no
// status and "TXONE" keys nothing.
TEST_F(ProdTestLink, EachWordSendsItsCommandAndReplies)
{
    formProdTest& form = OpenLinked();
    line.modem.silent = true;
    struct Case {
        const char* command;
        Commands wire;
        Commands heard;
        int32_t state;
    };
    const Case cases[] = {
        {"Freq=151.625", {"SET RX_FREQ1 151.625000"}, {"OK Freq"}, kPtRxFreq},
        {"Adjust2=100", {}, {"OK Adjust"}, kPtRxFreq},
        {"TXON 0", {"K"}, {"OK Tx"}, kPtTransmitState},
        {"TXOFF", {"U"}, {"OK Rx"}, kPtTransmitState},
        {"AS", {"AS"}, {}, kPtStatus},
        {"RSSI", {"RSSI"}, {}, kPtStatus},
        {"MASTER TXONE Frequency=1", {}, {}, kPtStatus},
    };
    for (const Case& c : cases) {
        replies->heard.clear();
        EXPECT_TRUE(Execute(c.command)) << c.command;
        EXPECT_EQ(Sent(), c.wire) << c.command;
        EXPECT_EQ(replies->heard, c.heard) << c.command;
        EXPECT_EQ(form.State(), c.state) << c.command;
    }
    EXPECT_EQ(form.textTxFreq->Text(), "151.625000");
    EXPECT_EQ(form.textRxFreq->Text(), "151.625000");
    // "TXON 0" chose the first entry whose value is 0.
    EXPECT_EQ(form.comboTransmitMode->currentText(), "No Modulation");
    // The RSSI request ends with the response time-out.
    line.modem.silent = false;
    Reply("rssi voltage: 1.2");
    EXPECT_EQ(form.State(), kPtStatus);
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kPtIdle);
}

// The frequency and the transmitter in one string: both frequencies are set
// and acknowledged before the unit is keyed.
TEST_F(ProdTestLink, FrequencyWithTxOnKeysOnlyAfterBothFrequenciesAreAcknowledged)
{
    formProdTest& form = OpenLinked();
    line.modem.silent = true;
    EXPECT_TRUE(Execute("Freq=151.625 TXON"));
    EXPECT_EQ(replies->heard, (Commands{"OK Freq", "OK Tx"}));
    const std::pair<Commands, int32_t> steps[] = {
        {{"SET RX_FREQ1 151.625000"}, kPtRxFreq},
        {{"SET TX_FREQ1 151.625000"}, kPtTxFreq},
        {{"K"}, kPtTransmitState},
        {{}, kPtIdle},
    };
    bool first = true;
    for (const auto& [wire, state] : steps) {
        if (!first) Reply("ACK");
        first = false;
        EXPECT_EQ(Sent(), wire);
        EXPECT_EQ(form.State(), state);
    }
    EXPECT_TRUE(form.Transmitting());

    // And the receiver likewise.
    EXPECT_TRUE(Execute("Freq=152 TXOFF"));
    Reply("ACK");
    Reply("ACK");
    EXPECT_EQ(Sent(), (Commands{"SET RX_FREQ1 152.000000", "SET TX_FREQ1 152.000000", "U"}));
    EXPECT_FALSE(form.Transmitting());
}

// A repeated reply is preceded by an empty text; a frequency that is no
// number is 0 Hz.
TEST_F(ProdTestLink, RepeatedReplyGoesThroughAnEmptyText)
{
    formProdTest& form = OpenLinked();
    line.modem.silent = true;
    EXPECT_TRUE(Execute("TXON"));
    EXPECT_TRUE(Execute("TXON"));
    EXPECT_TRUE(Execute("TXOFF"));
    EXPECT_EQ(replies->heard, (Commands{"OK Tx", "", "OK Tx", "OK Rx"}));
    EXPECT_EQ(form.labelDdeSrc->text(), "OK Rx");
    Sent();
    EXPECT_TRUE(Execute("Freq=abc"));
    EXPECT_EQ(Sent(), Commands{"SET RX_FREQ1 0.000000"});
}

TEST_F(ProdTestLink, WithoutTheLinkBackNoReplyAndNoReadingButTheRequestsAct)
{
    formProdTest& form = OpenLinked(false);
    line.modem.silent = true;
    EXPECT_TRUE(Execute("Freq=151.625 TXON AS RSSI"));
    EXPECT_EQ(Sent(), Commands{"SET RX_FREQ1 151.625000"});
    EXPECT_TRUE(form.Transmitting());
    EXPECT_TRUE(replies->heard.empty());
    EXPECT_EQ(form.labelDdeSrc->text(), "Source");
}

// Bad names and a program that is not running: the technician is told, the
// names are kept and the next name tries again.
TEST_F(ProdTestLink, ALinkBackThatCannotBeMadeIsReportedAndTriedAgain)
{
    formProdTest& form = OpenLinked(false);
    messages.messages.clear();
    EXPECT_TRUE(Execute("App=../x Topic=Script Item=Command"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Unable to Connect to ../x!\r\n", 0), 0u);
    EXPECT_TRUE(form.ddeLink.linkTopic.empty());
    EXPECT_EQ(form.DdeTarget().topic, "Script");

    EXPECT_TRUE(Execute("App=" + std::string(65, 'a')));
    EXPECT_TRUE(Execute("App=gone"));
    ASSERT_EQ(messages.Texts().size(), 3u);
    EXPECT_EQ(messages.Texts()[2].rfind("Unable to Connect to gone!\r\n", 0), 0u);
    EXPECT_TRUE(Execute("Item=No/Item"));
    ASSERT_EQ(messages.Texts().size(), 4u);
    EXPECT_EQ(messages.Texts()[3], "Unable to Connect to gone!\r\nNot a valid item name.");
    // Each name tries: App= with the bad item still fails, Item= links.
    EXPECT_TRUE(Execute("App=auto Item=Command"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    EXPECT_EQ(messages.Texts().size(), 5u);
}

// The automation program ends its conversation: the link back goes, and so
// do the names.
TEST_F(ProdTestLink, TheEndOfTheConversationClosesTheLinkBack)
{
    formProdTest& form = OpenLinked();
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    peer->Call({LinkOp::Terminate, {}, {}});
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(form.labelTest->text(), "Link Closed!!!");
    EXPECT_EQ(form.DdeTarget().app, "");
    EXPECT_EQ(form.DdeTarget().item, "");

    // The window's labels are items; one it does not have is refused.
    const std::optional<LinkMessage> status = link.Converse("EngTest")->Call({LinkOp::Request, "labelXcvrStatus", {}});
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->text, "Rx'ing");
    EXPECT_EQ(link.Converse("EngTest")->Call({LinkOp::Request, "textTxFreq", {}})->op, LinkOp::Refuse);

    // Unloading ends the peers' conversations.
    form.Unload();
    EXPECT_TRUE(replies->closed);
    EXPECT_EQ(link.Converse("EngTest"), nullptr);
}

} // namespace
} // namespace zelt
