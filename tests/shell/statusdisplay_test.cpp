/*
 * Checks the text the main window shows for the test number, the port numbers, the file names, the
 * unit id and the modem version. Each case sets a panel, a port field or a global, calls the
 * display routine and reads the resulting text back. Port numbers, file names and mode flags live
 * outside the window, so the cases that change them put them back or clear them at the end.
 */
#include "core/appmodes.h"
#include "comm/classcomm.h"
#include "shell/filenames.h"
#include "shellfixture.h"

#include <QLabel>

namespace zelt {
namespace {

using StatusDisplay = test::ShellTest;

TEST_F(StatusDisplay, TestNumberStepsWrapsAndBlanks)
{
    struct Case {
        const char* before;
        bool step;
        const char* after;
    };
    const Case cases[] = {
        {"", true, "1"},     {"1", true, "2"},  {"9998", true, "9999"}, {"9999", true, "0"},
        {"0", true, "1"},    {"abc", true, "1"}, {"41", false, ""},     {"", false, ""},
    };
    // The panel's own text is the counter: panelsInfo[0] is the widget that PanelText(1) reads.
    // Stepping "9999" gives "0", text that is no number gives "1", and a false argument blanks the
    // panel whatever it held.
    for (const Case& c : cases) {
        main->panelsInfo[0]->setText(QString::fromLatin1(c.before));
        main->IncrementTestNumber(c.step);
        EXPECT_EQ(main->PanelText(1).toStdString(), c.after) << "from \"" << c.before << "\" with " << c.step;
    }
    main->IncrementTestNumber(false);
    main->IncrementTestNumber(true);
    EXPECT_EQ(main->PanelText(1), QStringLiteral("1"));
}

TEST_F(StatusDisplay, ComPortsShowBothPortNumbers)
{
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com1 / Com2")); // before any display
    // Kept for the last two lines. EXPECT checks go on after a failure, so the restore still runs;
    // a failing ASSERT here would return before it.
    const int16_t primary = PrimaryPort().portNumber;
    const int16_t secondary = SecondaryPort().portNumber;
    PrimaryPort().portNumber = 12;
    SecondaryPort().portNumber = 7;
    main->DisplayComPorts();
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com12 / Com7"));
    PrimaryPort().portNumber = 3;
    SecondaryPort().portNumber = 12;
    main->DisplayComPorts();
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com3 / Com12"));
    PrimaryPort().portNumber = primary;
    SecondaryPort().portNumber = secondary;
}

TEST_F(StatusDisplay, FileNamesInLowerCaseWithTheTestFileOnlyInProductionMode)
{
    EXPECT_EQ(main->PanelText(3), QStringLiteral("default.dat"));
    DataFileName = "/home/Tech/Units/North SITE.DAT";
    TestFileName = "/home/Tech/Line2.TST";
    SetModeFlags(false, false, false);
    main->DisplayFilenames();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("/home/tech/units/north site.dat"));
    SetModeFlags(false, true, false);
    main->DisplayFilenames();
    EXPECT_EQ(main->PanelText(3), QStringLiteral("/home/tech/units/north site.dat   |   /home/tech/line2.tst"));
    SetModeFlags(false, false, false);
    DataFileName.clear();
    TestFileName.clear();
}

TEST_F(StatusDisplay, UnitIdAndVersionLabels)
{
    struct Case {
        double id;
        const char* longText;
        const char* shortText;
    };
    // From 1024 up the short id is the remainder by 1024 after a plus sign: 1500 - 1024 gives "+
    // 476". Below 1024 a blank takes the sign's place, so 476 and 1500 stay distinct.
    const Case cases[] = {
        {1024, "1024", "+ 0"}, {1500, "1500", "+ 476"}, {476, "476", "  476"},
        {0, "0", "  0"},       {4294967295.0, "4294967295", "+ 1023"},
    };
    for (const Case& c : cases) {
        ShowUnitId(c.id, "ignored");
        EXPECT_EQ(main->labelLongID->text().toStdString(), c.longText);
        EXPECT_EQ(main->labelShortID->text().toStdString(), c.shortText);
    }
    // The version line shows as received, byte for byte.
    ShowModemVersion("ZELT Modem V2.10 \xB5" "C");
    // Byte B5 is the Latin-1 micro sign, C2 B5 in UTF-8. The literal is split before "C" because C
    // is a hex digit and would join the escape.
    EXPECT_EQ(main->labelVersion->text(), QString::fromUtf8("ZELT Modem V2.10 \xC2\xB5" "C"));
}

// A plain TEST, so no fixture builds a main window. The ASSERT proves there is none; after it,
// returning from both calls is the whole check.
TEST(StatusDisplayWithoutMainWindow, DoesNothing)
{
    test::WidgetApplication();
    ASSERT_EQ(MainWindow(), nullptr);
    ShowUnitId(5);
    ShowModemVersion("x");
}

} // namespace
} // namespace zelt
