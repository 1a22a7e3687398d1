// What the scripted modem answers to the production test's commands, in
// whatever code it runs: acknowledgements or refusals as a test chooses, and
// both forms of the status reply, read back through the port object.
#include "prodtestfixture.h"

#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/rxtables.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

using Lines = std::vector<std::string>;

TEST(ReplyRecordLine, CountAddressDataAndChecksum)
{
    struct Case {
        int type;
        int32_t address;
        std::vector<uint8_t> data;
        const char* line;
    };
    const Case cases[] = {
        {8, 0, {}, "R80200FD"},                 // the short acknowledgement
        {9, 0, {}, "R9030000FC"},               // the end record
        {8, 128, {7}, "R803800775"},            // a value record: address 128, one byte
        {8, 128, {50}, "R80380324A"},
        {1, 4096, {1, 2}, "R10510000102E7"},    // a data record
        {1, 65535, {0xAB}, "R104FFFFAB52"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::ReplyRecordLine(c.type, c.address, c.data), c.line) << c.line;
}

class ScriptedModemAnswers : public test::ProdTestWindowTest, public CommClient {
protected:
    // The lines the modem sends for one command.
    Lines Answer(const std::string& command)
    {
        std::string received;
        auto toPort = std::move(line.modem.sink);
        line.modem.sink = [&received](const std::string& reply) { received += reply; };
        // At the rate the running code listens at.
        line.modem.lineRate = line.modem.codeRates[static_cast<size_t>(line.modem.running)];
        line.modem.FromPc(command + "\r");
        line.modem.Flush();
        line.modem.sink = std::move(toPort);
        Lines lines;
        size_t at = 0;
        for (size_t end; (end = received.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(received.substr(at, end - at));
        EXPECT_EQ(at, received.size());
        return lines;
    }

    void RxSRecordData(int16_t index) override { records.push_back(RxSRecordTable[static_cast<size_t>(index)]); }
    std::vector<RxSRecord> records;
};

TEST_F(ScriptedModemAnswers, ProductionCommandsInEveryCodeAcknowledgedOrRefused)
{
    const char* commands[] = {"OFFSET +075.000", "RXT1", "TXT2 03 1200", "SELCHAN 7", "SET TX_DURATION 5",
                              "SET RX_FREQ1 406.100000", "K", "U", "AR", "ADJPWR 100"};
    for (const int code : {0, 1, 2, 3}) {
        line.modem.running = code;
        line.modem.refused.clear();
        for (const char* command : commands) EXPECT_EQ(Answer(command), Lines{"ACK"}) << code << " " << command;
        line.modem.refused = {"RXT", "K", "SET TX_"};
        for (const char* command : commands) {
            const std::string text = command;
            const bool refused = text.starts_with("RXT") || text == "K" || text.starts_with("SET TX_");
            EXPECT_EQ(Answer(command), Lines{refused ? "PNACK" : "ACK"}) << code << " " << command;
        }
        EXPECT_EQ(Answer("EEWRITE"), (Lines{"ACK", "ACK"}));
    }
}

TEST_F(ScriptedModemAnswers, StatusReplyInItsTextAndRecordForms)
{
    line.modem.running = 3;
    const Lines text = Answer("AS");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].size(), std::string("REPLY AS").size() + 31 * 3);
    EXPECT_EQ(text[0].substr(0, 18), "REPLY AS 01 02 7D ");
    EXPECT_TRUE(text[0].ends_with(" 1E 03"));

    line.modem.statusRecordForm = true;
    const Lines recordLines = Answer("AS");
    ASSERT_EQ(recordLines.size(), 5u);
    EXPECT_EQ(recordLines[3], "R9030000FC");
    EXPECT_EQ(recordLines[4], "R80200FD");

    // Through the port object: three data records that hold the 42 bytes,
    // the end record and the acknowledgement.
    PrimaryPort().RegisterForSRecord(*this);
    line.modem.FromPc("AS\r");
    line.modem.Flush();
    ProcessEvents();
    PrimaryPort().DeRegisterForAll(*this);
    ASSERT_EQ(records.size(), 5u);
    std::vector<uint8_t> bytes;
    const int32_t addresses[] = {4000, 4016, 6000};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(records[r].type, 1);
        EXPECT_EQ(records[r].address, addresses[r]);
        for (int16_t i = 0; i < records[r].count; ++i)
            bytes.push_back(static_cast<uint8_t>(records[r].data[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(bytes, line.modem.recordStatusBytes);
    EXPECT_EQ(records[3].type, 9);
    EXPECT_EQ(records[4].type, 8);
    EXPECT_EQ(records[4].address, 0);
}

} // namespace
} // namespace zelt
