/*
 * Checks the version request window, which sends "?" and shows the modem's banner both in its own
 * label and in the main window's. OpenVersion covers the two ways in: the menu arms timerDelay,
 * whose tick sends the request, while a plain opening waits for OK. After that timerResponse
 * resends up to three times, then reports the silence and closes the window. Ticks of either timer
 * that fall while another window is active send nothing.
 */
#include "programming/formverreqst.h"

#include "modemfixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zelt {
namespace {

class VersionWindowTest : public test::ModemWindowTest {
protected:
    formVerReqst& OpenVersion(bool autoStart)
    {
        if (autoStart) {
            main->menuEditVersion->trigger(); // Edit > Version starts by itself
        } else {
            // Set before Open, because opening decides whether timerDelay is armed.
            catalog().SetMember("formVerReqst", "autoStart", false);
            catalog().Open("formVerReqst");
        }
        ProcessEvents();
        auto* form = qobject_cast<formVerReqst*>(catalog().Existing("formVerReqst"));
        EXPECT_NE(form, nullptr);
        return *form;
    }
};

TEST_F(VersionWindowTest, AutomaticStartShowsTheCleanedBanner)
{
    // The leading ">" must be gone from both labels below.
    line.modem.banner = ">$$Quarvonix ZELT App (v36)";
    formVerReqst& form = OpenVersion(true);
    EXPECT_EQ(form.windowTitle(), "Version Request");
    EXPECT_EQ(form.labelRead[0]->text(), "Put modem in setup mode.");
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
    // Opening by the menu sends nothing yet: the label first tells the user to put the modem in
    // setup mode, and the request follows when the delay has run out.
    EXPECT_TRUE(line.modem.commands.empty());
    form.timerDelay.Tick();
    EXPECT_FALSE(form.timerDelay.Enabled());
    EXPECT_EQ(form.labelRead[0]->text(), "Reading Modem's Version");
    line.modem.Flush();

    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"?"});
    EXPECT_EQ(form.labelRead[0]->text(), "");
    EXPECT_EQ(form.labelRead[1]->text(), "$$Quarvonix ZELT App (v36)");
    EXPECT_EQ(main->labelVersion->text(), "$$Quarvonix ZELT App (v36)");
    // After the banner the window goes idle but stays open so that it can be read, unlike the
    // parameter window, which unloads when done.
    EXPECT_EQ(form.State(), 0);
    EXPECT_FALSE(form.timerResponse.Enabled());
    EXPECT_TRUE(form.loaded);

    // Asking again while open only brings the window to the front.
    main->menuEditVersion->trigger();
    ProcessEvents();
    // A second start would arm the delay again and send another "?"; neither may happen while the
    // window is open.
    EXPECT_FALSE(form.timerDelay.Enabled());
    EXPECT_EQ(line.modem.commands.size(), 1u);

    form.buttonClose_Click();
    EXPECT_FALSE(form.loaded);
    // Reset on closing, so that a later opening without the menu does not start by itself.
    EXPECT_FALSE(form.autoStart);
}

TEST_F(VersionWindowTest, WithoutAutoStartOnlyOkAsks)
{
    formVerReqst& form = OpenVersion(false);
    EXPECT_FALSE(form.timerDelay.Enabled());
    form.buttonOK_Click();
    line.modem.Flush();
    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"?"});
    EXPECT_EQ(form.labelRead[1]->text(), "$$Quarvonix ZELT App (v36)");
}

TEST_F(VersionWindowTest, LinesWithoutDollarsAreIgnoredAndTheSilenceIsReported)
{
    main->labelVersion->setText("earlier");
    // An echo and a banner without "$$" answer every request.
    for (int i = 0; i < 4; ++i) line.modem.AnswerOnce("?", {"?", "Quarvonix ZELT Bootcode (v03)"});
    formVerReqst& form = OpenVersion(false);
    form.buttonOK_Click();
    // The ignored lines must neither end the wait nor stop the timer, so each round still needs
    // its tick to send the next "?".
    for (int i = 0; i < 3; ++i) {
        line.modem.Flush();
        EXPECT_EQ(form.State(), 1);
        EXPECT_TRUE(form.timerResponse.Enabled());
        form.timerResponse.Tick();
    }
    // Delivers the lines that answer the third resend. They are ignored too, and the next tick
    // finds no resend left and gives up.
    line.modem.Flush();
    EXPECT_EQ(line.modem.commands, std::vector<std::string>(4, "?"));
    EXPECT_EQ(main->PanelText(1), "3");
    EXPECT_TRUE(messages.messages.empty());
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Modem not responding to Version Request!"});
    EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::None);
    EXPECT_EQ(messages.messages.at(0).title, "ZELT");
    EXPECT_EQ(line.modem.commands.size(), 4u);
    EXPECT_FALSE(form.loaded);
    // Lines without "$$" never reach the main window's label, so the earlier text stays.
    EXPECT_EQ(main->labelVersion->text(), "earlier");
}

TEST_F(VersionWindowTest, TimersWaitWhileAnotherWindowIsActive)
{
    line.modem.silent = true;
    formVerReqst& form = OpenVersion(true);
    catalog().Open("formMdmTimes");
    ProcessEvents();
    ASSERT_NE(main->ActiveForm(), &form);
    // The tick sends nothing, but the delay stays armed, so the automatic start is put off until
    // the window is in front again.
    form.timerDelay.Tick();
    EXPECT_TRUE(line.modem.commands.empty());
    EXPECT_TRUE(form.timerDelay.Enabled());

    form.BringToFront();
    // The change of active window takes effect through Qt's events; a tick before they are handled
    // would still find the other window active.
    ProcessEvents();
    form.timerDelay.Tick();
    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"?"});

    // The same detour for timerResponse: the resend is held back and the timer keeps running, so
    // the request count stays at 1.
    catalog().Open("formMdmTimes");
    ProcessEvents();
    form.timerResponse.Tick();
    EXPECT_EQ(line.modem.commands.size(), 1u);
    EXPECT_TRUE(form.timerResponse.Enabled());
    form.buttonClose_Click();
}

} // namespace
} // namespace zelt
