// A text terminal over a real serial control: the primary port bound to a
// pseudo-terminal with its 50 ms polling timer, the test at the far end.
#include "terminal/formhextext.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "shell/formportsettings.h"
#include "shell/mdimain.h"
#include "platform/ptywindowfixture.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zelt {
namespace {

using TerminalOverPty = test::PrimaryPortOverPtyTest;

TEST_F(TerminalOverPty, TypedLinesGoOutAndArrivingTextIsShown)
{
    catalog().Open("PrimaryTextTerminal");
    auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryTextTerminal"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());

    QTest::keyClicks(form->textTxData, "AT?");
    QTest::keyClick(form->textTxData, Qt::Key_Return);
    EXPECT_EQ(pty.ReadExactly(5), "AT?\r\n");
    EXPECT_EQ(form->TxText(), "\r\nAT?");

    pty.Write("OK\r\nREADY");
    ASSERT_TRUE(test::WaitUntil([&] { return form->RxText() == "OK\r\nREADY"; })) << form->RxText();

    form->Unload();
    EXPECT_FALSE(PrimaryPort().GetCommPortOpen());
}

// The line is cut under a hex terminal that was only receiving, and comes
// back at the same path.
TEST_F(TerminalOverPty, ALostLineIsToldOnceRefusesTypedLinesAndIsUsedAgainWhenBack)
{
    const std::string link = devices.MapThroughLink(1, pty.slaveName());
    catalog().Open("PrimaryHexTerminal");
    auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryHexTerminal"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());
    const size_t before = messages.messages.size();
    const auto typeLine = [&] {
        form->textTxData->setText(QStringLiteral("AA BB"));
        QTest::keyClick(form->textTxData, Qt::Key_Return);
    };

    pty.CloseFarEnd();
    ASSERT_TRUE(test::WaitUntil([&] { return PrimaryPort().GetCommPortLost(); }));
    test::RunQueuedEvents();
    // Nothing was on its way: the loss in the device's own words, once.
    const std::vector<std::string> texts = messages.Texts();
    const std::vector<std::string> lost(texts.begin() + static_cast<long>(before), texts.end());
    EXPECT_EQ(lost, std::vector<std::string>{link + " (COM1) is no longer available: it was removed or hung up"});

    // While the line is away a typed line is refused, once with a word.
    typeLine();
    typeLine();
    EXPECT_EQ(form->TxText(), "");
    EXPECT_EQ(messages.Texts().back(), "Com Port 1 Not Open!!");
    EXPECT_EQ(messages.messages.size(), before + 2);

    // Back at the same path: the next line reopens the port and goes out.
    pty.Reopen();
    devices.MapThroughLink(1, pty.slaveName());
    typeLine();
    EXPECT_TRUE(PrimaryPort().GetCommPortOpen());
    EXPECT_EQ(pty.ReadExactly(2), "\xAA\xBB");
    EXPECT_EQ(form->TxText(), "\r\n" + form->textTxData->text().toStdString()); // the line as the box holds it
    EXPECT_EQ(messages.messages.size(), before + 2);
    form->Unload();
}

// A send the port refuses while a file transfer owns it is neither echoed,
// numbered nor written later: after the transfer, the next line goes out
// alone with the number the refused one did not get.
TEST_F(TerminalOverPty, ALineRefusedDuringATransferIsNeverWritten)
{
    catalog().Open("PrimaryTextTerminal");
    auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryTextTerminal"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());
    form->checkPacketNumbers->setChecked(true);
    const auto typeLine = [&](const char* text) {
        form->textTxData->setText(QString::fromLatin1(text));
        QTest::keyClick(form->textTxData, Qt::Key_Return);
    };

    test::TempDir folder;
    test::TempDir::WriteFile(folder.file("image.ldr"), "image");
    PrimaryPort().ZmodemUpload(folder.file("image.ldr")); // nobody answers: it runs until cancelled
    ASSERT_EQ(PrimaryPort().GetZmodemStatus(), 7);
    const size_t before = messages.messages.size();
    typeLine("first");
    EXPECT_EQ(form->TxText(), "");
    ASSERT_EQ(messages.messages.size(), before + 1);
    EXPECT_EQ(messages.Texts().back().rfind("Could Not Send Data For Com Port 1\r\n", 0), 0u) << messages.Texts().back();

    pty.Write(std::string(8, '\x18')); // the far end cancels the transfer
    ASSERT_TRUE(test::WaitUntil([] { return PrimaryPort().GetZmodemStatus() != 7; }));
    typeLine("second");
    std::string wire;
    ASSERT_TRUE(test::WaitUntil([&] {
        wire += pty.ReadAvailable();
        return wire.find("second\r\n") != std::string::npos;
    })) << wire;
    test::RunQueuedEvents();
    wire += pty.ReadAvailable();
    EXPECT_EQ(wire.find("first"), std::string::npos) << wire;
    EXPECT_EQ(wire.substr(wire.size() - 12), "000 second\r\n");
    EXPECT_EQ(form->TxText(), "\r\n000 second");
    form->Unload();
}

// The box of a line refused while a transfer owns the port stays up while the
// transfer ends and the line takes text again: neither the drain the port was
// owed from before the transfer nor another window's send writes the refused
// line, then or later.
TEST_F(TerminalOverPty, ALineRefusedDuringATransferIsNotWrittenWhileItsBoxIsUp)
{
    struct Case {
        const char* name;
        bool otherSend; // another window sends while the box is up
    };
    const Case cases[] = {{"the drain owed from before the transfer", false}, {"another window's send", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalog().Open("PrimaryTextTerminal");
        auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryTextTerminal"));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());
        const auto typeLine = [&](const char* text) {
            form->textTxData->setText(QString::fromLatin1(text));
            QTest::keyClick(form->textTxData, Qt::Key_Return);
        };
        test::TempDir folder;
        test::TempDir::WriteFile(folder.file("image.ldr"), "image");

        // A line goes out just before the upload starts: its drain is told
        // once the transfer has ended.
        if (!c.otherSend) typeLine("before");
        PrimaryPort().ZmodemUpload(folder.file("image.ldr")); // nobody answers: it runs until cancelled
        ASSERT_EQ(PrimaryPort().GetZmodemStatus(), 7);

        std::string wire;
        bool held = false;
        messages.whileShown = [&](const Message& box) {
            if (held || box.text.rfind("Could Not Send Data For Com Port 1\r\n", 0) != 0) return;
            held = true;
            pty.Write(std::string(8, '\x18')); // the far end cancels the transfer
            EXPECT_TRUE(test::WaitUntil([] { return PrimaryPort().GetZmodemStatus() != 7; }));
            test::RunQueuedEvents();
            if (c.otherSend) {
                EXPECT_TRUE(PrimaryPort().SendStringAccepted("OTHER\r", 1));
            }
            const std::string seen = c.otherSend ? "OTHER\r" : "before\r\n";
            EXPECT_TRUE(test::WaitUntil([&] {
                wire += pty.ReadAvailable();
                return wire.find(seen) != std::string::npos;
            })) << wire;
            test::RunQueuedEvents();
            wire += pty.ReadAvailable();
        };
        typeLine("REFUSED");
        messages.whileShown = nullptr;
        EXPECT_TRUE(held) << testing::PrintToString(messages.Texts());
        EXPECT_EQ(form->TxText().find("REFUSED"), std::string::npos);

        typeLine("after");
        EXPECT_TRUE(test::WaitUntil([&] {
            wire += pty.ReadAvailable();
            return wire.find("after\r\n") != std::string::npos;
        })) << wire;
        EXPECT_EQ(wire.find("REFUSED"), std::string::npos) << wire;
        form->Unload();
    }
}

// A pseudo-terminal has no modem lines, so the S-record mode cannot raise DTR
// (on the secondary port, which no window forces into that mode). Each
// opening says so once: the first, and each reopening after the line came
// back at the same path, by the window's activation or by the polling tick
// (whose box waits for the event loop).
using TerminalOverTwoPtys = test::TwoPortsOverPtyTest;

TEST_F(TerminalOverTwoPtys, EachReopeningOfADeviceWithoutModemLinesTellsTheFailedOverrideOnce)
{
    test::HeldMessageQueue eventLoop;
    // The S-record mode is offered in production; with engineering on too the
    // settings file (and its port devices) stays in the program's folder.
    struct RestoreModes {
        bool engineer = EngineerMode;
        bool production = ProductionMode;
        bool debug = DebugMode;
        ~RestoreModes() { SetModeFlags(engineer, production, debug); }
    } restore;
    SetModeFlags(true, true, false);
    devices.MapThroughLink(2, secondaryPty.slaveName());
    catalog().Open("SecondaryTextTerminal");
    auto* form = qobject_cast<formHexText*>(catalog().Existing("SecondaryTextTerminal"));
    ASSERT_NE(form, nullptr);
    form->checkSRecordTest->click();
    ASSERT_TRUE(form->checkSRecordTest->isChecked());
    const auto overrideBoxes = [&] {
        int count = 0;
        for (const std::string& text : messages.Texts())
            if (text.rfind("Could Not Override Handshaking For Com Port 2\r\n", 0) == 0) ++count;
        return count;
    };
    form->Form_Activate();
    ASSERT_EQ(overrideBoxes(), 1) << testing::PrintToString(messages.Texts());

    for (const bool byTick : {false, true}) {
        SCOPED_TRACE(byTick ? "reopened by the tick" : "reopened by the activation");
        secondaryPty.CloseFarEnd();
        ASSERT_TRUE(test::WaitUntil([] { return SecondaryPort().GetCommPortLost(); }));
        test::RunQueuedEvents();
        eventLoop.Run(); // the loss's own box
        secondaryPty.Reopen();
        devices.MapThroughLink(2, secondaryPty.slaveName());
        const int before = overrideBoxes();
        if (byTick) {
            ASSERT_TRUE(test::WaitUntil([] { return SecondaryPort().GetCommPortOpen(); }, 5000));
            EXPECT_EQ(overrideBoxes(), before) << "not shown inside the tick";
            EXPECT_EQ(eventLoop.queued.size(), 1u);
            eventLoop.Run();
        } else {
            form->Form_Activate();
        }
        ASSERT_TRUE(SecondaryPort().GetCommPortOpen());
        form->Form_Activate(); // the next activation adds none
        EXPECT_EQ(overrideBoxes(), before + 1);
        EXPECT_EQ(SecondaryPort().GetWorkingTxMode(), 7);
    }
    form->Unload();
}

// The device of the primary port goes away under a text terminal; while it is
// away the technician presses OK in Port Settings or swaps the ports. The port
// is still sought afterwards, and opens by itself when the device is back at
// the same path; the secondary port, closed on purpose, stays closed.
TEST_F(TerminalOverTwoPtys, PortSettingsOkOrASwapDuringALossKeepsSeekingTheDevice)
{
    struct Case {
        const char* name;
        std::function<void(formPortSettings&)> change; // in the open Port Settings window
        int swaps;
        // The boxes after the loss's own: the first swap opens the primary
        // port on COM2's device, which is there; the second finds COM1's
        // device still away and says so.
        std::vector<std::string> boxLeads;
    };
    const Case cases[] = {
        {"Port Settings OK, nothing changed", [](formPortSettings&) {}, 0, {}},
        {"Port Settings OK, only COM2's number changed",
         [](formPortSettings& form) {
             form.comboSecondaryPortNum->setCurrentIndex(form.comboSecondaryPortNum->findText(QStringLiteral("Com3")));
         },
         0, {}},
        {"Swap Comm Ports twice", nullptr, 2, {"Could Not Open Com Port 1\r\nCannot open "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecondaryPort().portNumber = 2;
        const std::string link = devices.MapThroughLink(1, pty.slaveName());
        catalog().Open("PrimaryTextTerminal");
        auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryTextTerminal"));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());
        ASSERT_FALSE(SecondaryPort().GetCommPortOpen());

        pty.CloseFarEnd();
        ASSERT_TRUE(test::WaitUntil([] { return PrimaryPort().GetCommPortLost(); }));
        test::RunQueuedEvents();
        const size_t lossTold = messages.messages.size();

        if (c.change) {
            main->menuUtilsPort->trigger();
            auto* settings = static_cast<formPortSettings*>(catalog().Form("formPortSettings"));
            ASSERT_TRUE(settings->loaded);
            c.change(*settings);
            settings->buttonOK->click();
            ASSERT_FALSE(settings->loaded);
        }
        for (int i = 0; i < c.swaps; ++i) main->menuUtilsSwapPorts->trigger();
        ProcessEvents();
        EXPECT_EQ(PrimaryPort().portNumber, 1);
        EXPECT_TRUE(PrimaryPort().GetCommPortLost()) << "no longer sought";
        EXPECT_FALSE(SecondaryPort().GetCommPortOpen());
        EXPECT_FALSE(SecondaryPort().GetCommPortLost());

        // Back at the same path: the polling tick finds it, no window activated.
        pty.Reopen();
        devices.MapThroughLink(1, pty.slaveName());
        EXPECT_TRUE(test::WaitUntil([] { return PrimaryPort().GetCommPortOpen(); })) << "still closed";
        form->textTxData->setText(QStringLiteral("back"));
        QTest::keyClick(form->textTxData, Qt::Key_Return);
        EXPECT_EQ(pty.ReadExactly(6), "back\r\n");
        EXPECT_FALSE(SecondaryPort().GetCommPortOpen()) << "closed on purpose";
        // No send was refused meanwhile.
        const std::vector<std::string> texts = messages.Texts();
        const std::vector<std::string> after(texts.begin() + static_cast<long>(lossTold), texts.end());
        EXPECT_EQ(after.size(), c.boxLeads.size()) << testing::PrintToString(after);
        for (size_t i = 0; i < after.size() && i < c.boxLeads.size(); ++i) {
            EXPECT_EQ(after[i].rfind(c.boxLeads[i], 0), 0u) << after[i];
        }
        form->Unload();
        ASSERT_FALSE(PrimaryPort().GetCommPortOpen());
    }
}

} // namespace
} // namespace zelt
