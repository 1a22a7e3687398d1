/*
 * Runs the parameter read window against a simulated modem and checks the commands it sends, the
 * data it stores and the messages it shows. A test first prepares the modem's banner, listing or
 * silence, then opens the window and presses OK; from there Flush delivers the modem's queued
 * answers and a Tick plays a timer running out. A full read asks for the version, then the memory
 * image, then the parameter listing, and each answer triggers the next request. The results land
 * in globals such as UserParms and ModemSoftwareVersion, which the tests compare with the
 * fixture's decoded image.
 */
#include "programming/formparmsrdwr.h"

#include "modemfixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zelt {
namespace {

using test::kListing;

class ReadWindowTest : public test::ModemWindowTest {
protected:
    // The window as it stands after the modem has answered everything.
    void PressOk(formParmsRdWr& form)
    {
        // The click sends the version request, and Flush then carries the whole chain of answers
        // and follow-up requests, so a modem that answers everything is done after one call.
        form.buttonOK_Click();
        line.modem.Flush();
    }
};

TEST_F(ReadWindowTest, ReadParametersFillsTheUserConfiguration)
{
    line.modem.banner = "$$Quarvonix ZELT App (v36)";
    formParmsRdWr& form = OpenReadWindow(1);
    EXPECT_EQ(form.Caption(), "Read Parameters");
    // Both port settings must already hold once the window is open, before OK sends the first
    // byte.
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
    EXPECT_EQ(PrimaryPort().GetWorkingBaudRate(), 9600);
    PressOk(form);

    // The order is fixed. "000 180" asks for the whole image in hex: start 0, length 0x180 = 384
    // bytes, so offsets 0 to 383.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"?", "MEMREAD 000 180", "GET *"}));
    EXPECT_EQ(ModemSoftwareVersion, 36);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Reading Parameters Complete."});
    EXPECT_EQ(messages.messages.at(0).title, "Complete");
    EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Information);
    EXPECT_EQ(UserParms.Flash.LongId, 3000000001u);
    EXPECT_EQ(UserParms.Flash.Comment, "pump7");
    EXPECT_EQ(UserParms.Eeprom, DecodedModemImage().Eeprom);
    // The text carries a trailing blank; a comparison with the bare number would fail.
    EXPECT_EQ(GetModemParameterText(ModemParameterTable, "LONG_ID"), "3000000001 ");

    // Completion unloads the window and clears the mode, so the mode of this read does not carry
    // over to the next opening.
    EXPECT_FALSE(form.loaded);
    EXPECT_EQ(form.parmsMode, 0);
    EXPECT_EQ(DataFileName, dir.file("Site/upload.dat"));
    // The status panel shows the path in lower case, while DataFileName keeps the case it was
    // given.
    EXPECT_EQ(main->PanelText(3), QString::fromStdString(dir.file("Site/upload.dat")).toLower());
    EXPECT_EQ(main->labelLongID->text(), "3000000001");
    EXPECT_EQ(main->labelVersion->text(), "$$Quarvonix ZELT App (v36)");
}

TEST_F(ReadWindowTest, EereadRepliesFillTheImageAlike)
{
    // Just the form of the image replies changes; the decoded Eeprom must come out equal to that
    // of the other form.
    line.modem.eeReadForm = true;
    // Here text follows the version, and "(v12) ready" must still give 12.
    line.modem.banner = "ZELT Quarvonix boot (v12) ready";
    PressOk(OpenReadWindow(1));
    EXPECT_EQ(ModemSoftwareVersion, 12);
    EXPECT_EQ(UserParms.Eeprom, DecodedModemImage().Eeprom);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Reading Parameters Complete."});
}

TEST_F(ReadWindowTest, ReadAllKeepsTheFlashPartAndChecksTheImage)
{
    UserParms.Flash.LongId = 42;
    // XOR with a nonzero value changes the byte whatever it held, so the mismatch does not depend
    // on the contents of the fixture's image.
    line.modem.image[10] ^= 0x55; // the stored checksum no longer matches
    formParmsRdWr& form = OpenReadWindow(3);
    EXPECT_EQ(form.Caption(), "Read All Parameters");
    PressOk(form);
    // Mode 3 leaves the Flash part alone: the 42 set above survives, where mode 1 stores the
    // LONG_ID from the listing.
    EXPECT_EQ(UserParms.Flash.LongId, 42u);
    // A checksum mismatch is a warning and no abort: the image is still taken over and the
    // completion message follows.
    EXPECT_EQ(UserParms.Eeprom, DecodedModemImage().Eeprom);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"The EEPROM checksum of the unit does not match its contents!",
                                                          "Reading All Parameters Complete."}));
}

TEST_F(ReadWindowTest, UnknownParametersAreNamedAndTheReadCompletes)
{
    // A name ends at the first blank, so "Zap 1(x)" is reported as "Zap". Unknown lines stand
    // between known ones to show that they do not stop the parsing.
    line.modem.listing = {"LONG_ID 77", "FOO_BAR 3", "Zap 1(x)", "USE_AUTODEV 1"};
    PressOk(OpenReadWindow(1));
    // The unknown names are gathered into one message, each followed by a blank, and it comes
    // before the completion message.
    ASSERT_EQ(messages.Texts(), (std::vector<std::string>{"Unknown Parameters were Found!\r\nFOO_BAR Zap ",
                                                          "Reading Parameters Complete."}));
    EXPECT_EQ(messages.messages[0].title, "Unknown Parameters");
    EXPECT_EQ(UserParms.Flash.LongId, 77u);
}

TEST_F(ReadWindowTest, LateImageAnswerDuringTheListingIsNoParameter)
{
    // A modem that answers MEMREAD 1.5 s late: the time-out resends it after
    // 1 s, the first answer starts the listing, and the answer to the resend
    // arrives after "GET *". A value that merely holds the word stays a value.
    line.modem.held = "MEMREAD";
    line.modem.listing = {"LONG_ID 3000000001", "COMMENT REPLY 5", "USE_AUTODEV 0"};
    formParmsRdWr& form = OpenReadWindow(1);
    PressOk(form);
    // The held answer must leave the window in the image step; otherwise the tick below would
    // resend some other request and the late answer would never be tested.
    ASSERT_EQ(form.State(), kRdWrImage);
    form.timerResponse.Tick();
    line.modem.Release();
    line.modem.Release();
    line.modem.Flush();

    // MEMREAD went out twice but "GET *" once: the surplus image answer must not start a second
    // listing.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"?", "MEMREAD 000 180", "MEMREAD 000 180", "GET *"}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Reading Parameters Complete."});
    EXPECT_EQ(UserParms.Flash.LongId, 3000000001u);
    EXPECT_EQ(UserParms.Flash.Comment, "REPLY 5");
    EXPECT_EQ(UserParms.Eeprom, DecodedModemImage().Eeprom);
}

TEST_F(ReadWindowTest, PartialListingIsUsedAfterItsTimeOut)
{
    // Unlike the other short listings here, this one does not end in a USE_AUTODEV line, and the
    // window goes on waiting for more.
    line.modem.listing = {"LONG_ID 555", "COMMENT half"};
    formParmsRdWr& form = OpenReadWindow(1);
    PressOk(form);
    EXPECT_EQ(form.State(), kRdWrParameters);
    EXPECT_TRUE(messages.messages.empty());
    // One time-out ends the read because some lines did arrive. With no line at all the listing is
    // asked for again, as the next test shows.
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The expected number of parameters were not received!"});
    EXPECT_EQ(messages.messages.at(0).title, "Error");
    EXPECT_EQ(UserParms.Flash.LongId, 555u);
    EXPECT_FALSE(form.loaded);
    EXPECT_EQ(main->labelLongID->text(), "555");
}

TEST_F(ReadWindowTest, SilentListingIsAskedAgainThenReported)
{
    line.modem.listing = {};
    formParmsRdWr& form = OpenReadWindow(1);
    PressOk(form);
    for (int i = 0; i < 3; ++i) form.timerResponse.Tick();
    // One request from the read itself plus three resends make 4; the tick after them reports
    // instead of sending.
    EXPECT_EQ(std::count(line.modem.commands.begin(), line.modem.commands.end(), "GET *"), 4);
    EXPECT_TRUE(messages.messages.empty());
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to Get Modem Parameters!"});
    EXPECT_FALSE(form.loaded);
}

TEST_F(ReadWindowTest, SilentModemGetsThreeResends)
{
    line.modem.silent = true;
    formParmsRdWr& form = OpenReadWindow(1);
    form.buttonOK_Click();
    for (int i = 0; i < 3; ++i) {
        form.timerResponse.Tick();
        EXPECT_TRUE(form.timerResponse.Enabled());
    }
    // The OK click sends the first "?" and the three ticks one each, which gives 4. The panel
    // below counts the resends alone, hence its 3.
    EXPECT_EQ(line.modem.commands, std::vector<std::string>(4, "?"));
    EXPECT_EQ(main->PanelText(1), "3");
    EXPECT_TRUE(messages.messages.empty());
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Modem not responding to Version Request!"});
    EXPECT_EQ(messages.messages.at(0).title, "ZELT");
    EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::None);
    EXPECT_EQ(line.modem.commands.size(), 4u);
    EXPECT_FALSE(form.loaded);
}

TEST_F(ReadWindowTest, NoResendWhileAnotherWindowIsActive)
{
    line.modem.silent = true;
    formParmsRdWr& form = OpenReadWindow(1);
    form.buttonOK_Click();
    catalog().Open("formMdmTimes");
    ProcessEvents();
    ASSERT_NE(main->ActiveForm(), &form);
    // A tick while another window is active sends nothing but keeps the timer running, so the
    // resend is put off and not lost: once the window is back in front, the next tick sends it.
    form.timerResponse.Tick();
    EXPECT_EQ(line.modem.commands.size(), 1u);
    EXPECT_TRUE(form.timerResponse.Enabled());

    form.BringToFront();
    ProcessEvents();
    form.timerResponse.Tick();
    EXPECT_EQ(line.modem.commands, std::vector<std::string>(2, "?"));
}

TEST_F(ReadWindowTest, AutomaticStartShowsNoCompletionMessage)
{
    formParmsRdWr& form = OpenReadWindow(1, true);
    // With autoStart the window arms timerDelay on opening, and its tick takes the place of the OK
    // click.
    EXPECT_TRUE(form.timerDelay.Enabled());
    form.timerDelay.Tick();
    line.modem.Flush();
    // The same three requests go out as after a click; the missing completion message is the
    // difference.
    EXPECT_EQ(line.modem.commands.size(), 3u);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(form.loaded);
    // Cleared at the end, so that a later opening by hand does not start by itself.
    EXPECT_FALSE(form.autoStart);
    EXPECT_EQ(UserParms.Flash.LongId, 3000000001u);
}

TEST_F(ReadWindowTest, ImageLinesAreCountedAndKeptInsideTheImage)
{
    // Sixteen lines, the last reaching past byte 383, one line lost: the
    // sixteenth line still starts the listing and nothing is stored outside.
    std::vector<std::string> lines;
    // These fifteen lines fill offsets 0 to 359 (15 x 24 bytes), the last of them starting at 14 x
    // 24 = 336.
    for (int n = 0; n < 15; ++n) {
        std::string text = "REPLY MEMREAD " + ToHex3(n * 24) + " 18";
        for (int i = 0; i < 24; ++i) text += " 11";
        lines.push_back(text);
    }
    // Hex 170 is 368, so the 24 bytes would run to 391. The first 16 fit, up to 383, and the other
    // 8 must be dropped. Offsets 360 to 367 are never sent and stay 0.
    std::string last = "REPLY MEMREAD 170 18";
    for (int i = 0; i < 24; ++i) last += " AB";
    lines.push_back(last);
    lines.insert(lines.begin(), "MEMREAD ECHO"); // not a reply line: ignored
    line.modem.AnswerOnce("MEMREAD", lines);
    // An empty listing keeps the window open in the listing step, so its image can still be looked
    // at after the flush.
    line.modem.listing = {};
    formParmsRdWr& form = OpenReadWindow(1);
    PressOk(form);
    ASSERT_EQ(form.State(), kRdWrParameters);
    EXPECT_EQ(form.Image()[0], 0x11);
    EXPECT_EQ(form.Image()[359], 0x11);
    EXPECT_EQ(form.Image()[360], 0);
    EXPECT_EQ(form.Image()[368], 0xAB);
    EXPECT_EQ(form.Image()[383], 0xAB);
}

TEST(BannerVersion, TwoCharactersAfterTheVersionLetter)
{
    EXPECT_EQ(BannerSoftwareVersion("$$Quarvonix ZELT App (v36)"), 36);
    // The "v3" inside the parentheses counts, not the "v9" before them. The two characters taken
    // are "3)", which still read as 3.
    EXPECT_EQ(BannerSoftwareVersion("Quarvonix v9 (build v3)"), 3);
    // The "v" of "version" is followed by letters, which give 0, the value for an unknown version.
    EXPECT_EQ(BannerSoftwareVersion("Quarvonix (no version)"), 0);
    // Without parentheses even a well-formed "v36" gives 0.
    EXPECT_EQ(BannerSoftwareVersion("Quarvonix v36"), 0);
}

TEST_F(ReadWindowTest, InvalidModeRefusesToLoad)
{
    // Opened directly and not through OpenReadWindow, so no mode has been set and the load is
    // refused.
    catalog().Open("formParmsRdWr");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid Read/Write Mode!!!"});
    EXPECT_EQ(messages.messages.at(0).title, "Parameters Read/Write");
    EXPECT_FALSE(catalog().IsLoaded("formParmsRdWr"));
}

} // namespace
} // namespace zelt
