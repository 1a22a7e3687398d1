/*
 * Runs the program's start-up and exit from the outside and checks what they leave behind. The
 * fixture-based tests put settings, data and alarm files on disk, call Start with a command line,
 * then compare global state such as DataFileName, UserParms and the two ports, along with the main
 * window and the recorded messages. What exit writes can be judged only after Close, since the
 * load step creates no settings file. Plain tests cover the pieces that need no started program:
 * switch parsing, version texts, control library registration and the splash form.
 */
#include "comm/classcomm.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "model/alarmfilter.h"
#include "model/rangetables.h"
#include "model/startup.h"
#include "model/transceiverrecord.h"
#include "platform/controlhost/classregistry.h"
#include "platform/controllibraries.h"
#include "programversion.h"
#include "shell/filenames.h"
#include "shell/formsplash.h"
#include "startupfixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <sys/stat.h>
#include <unistd.h>

namespace zelt {
namespace {

using test::StartedProgram;
using test::TempDir;

// The words act one after another on the flags gathered so far, so order matters. EngineerTest
// sets engineer and production; ProductionTest then takes engineer away and leaves production;
// DebugTest adds debug. Without an EngineerTest before them the last two do nothing, so
// "/DebugTest /EngineerTest" ends with debug off. FieldTest drops all three flags. A switch needs
// exactly one leading slash or dash and the exact spelling and case; other words are skipped.
TEST(ModeSwitches, AreHandledWordByWordInOrder)
{
    struct Case {
        const char* arguments;
        ModeFlags expected; // engineer, production, debug
    };
    const Case cases[] = {
        {"", {}},
        {"/EngineerTest", {true, true, false}},
        {"-EngineerTest", {true, true, false}},
        {"-EngineerTest /ProductionTest", {false, true, false}},
        {"/ProductionTest", {}},
        {"/DebugTest /EngineerTest", {true, true, false}},
        {"/EngineerTest -DebugTest", {true, true, true}},
        {"/EngineerTest /DebugTest /ProductionTest", {false, true, true}},
        {"-EngineerTest  /DebugTest -ProductionTest", {false, true, true}},
        {"/EngineerTest /FieldTest", {}},
        {"/EngineerTest /DebugTest -FieldTest", {}},
        {"  /EngineerTest   other   words  ", {true, true, false}},
        {"/engineertest", {}},
        {"EngineerTest", {}},
        {"--EngineerTest", {}},
        {"/EngineerTestX", {}},
        {"/ -", {}},
    };
    // The quotes around the arguments make leading, trailing and doubled blanks visible in a
    // failure message.
    for (const Case& c : cases) EXPECT_EQ(ParseModeSwitches(c.arguments), c.expected) << '"' << c.arguments << '"';
}

TEST(VersionTexts, PartNumberSuffixAndRevision)
{
    const std::string part = ProgramVersion.Comments;
    // The suffix tells the mode: 0 for no flags, 1 for production without engineer, # as soon as
    // engineer is set. Debug has no influence, as the fourth check shows.
    EXPECT_EQ(MakePartNumberText({}), part + "0");
    EXPECT_EQ(MakePartNumberText({false, true, false}), part + "1");
    EXPECT_EQ(MakePartNumberText({true, true, false}), part + "#");
    EXPECT_EQ(MakePartNumberText({false, true, true}), part + "1");
    // Only the second and third numbers are padded, to at least two digits: 3, 1, 0 gives 3.01.00,
    // while 105 keeps its three digits.
    EXPECT_EQ(RevisionText(3, 1, 0), "Revision 3.01.00");
    EXPECT_EQ(RevisionText(10, 12, 105), "Revision 10.12.105");
}

// Both properties must hold, so a false result is already reached when an action is merely hidden
// or merely disabled.
bool ShownAndEnabled(const QAction* action) { return action->isVisible() && action->isEnabled(); }

// Each pass starts from empty folders, so a settings file found after Close can only come from
// that pass. Production without engineer is the one mode here that keeps zelt.ini in the config
// folder; the others use the normal settings path.
TEST_F(StartedProgram, EachModeHasItsMenusPartNumberAndSettingsFile)
{
    struct Case {
        const char* arguments;
        bool engineer;
        bool production;
        const char* suffix;
        bool settingsInConfigFolder;
    };
    const Case cases[] = {
        {"", false, false, "0", false},
        {"/EngineerTest", true, true, "#", false},
        {"-EngineerTest /ProductionTest", false, true, "1", true},
        {"/ProductionTest", false, false, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A zelt.ini left by the previous case would satisfy or spoil the existence checks below.
        // Only the program folder is made again here; the config folder is absent when Start is
        // called.
        std::filesystem::remove_all(program);
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(program);
        Start(c.arguments);
        EXPECT_EQ(EngineerMode, c.engineer);
        EXPECT_EQ(ProductionMode, c.production);
        EXPECT_EQ(ShownAndEnabled(main->menuEng->menuAction()), c.engineer);
        // These items follow the production flag, which engineer mode sets too, so they are
        // available in both modes, unlike the engineering menu.
        for (const QAction* production : {main->menuEditModemTiming, main->menuEditReadAll, main->menuEditCopyAll,
                                          main->menuTest->menuAction()})
            EXPECT_EQ(ShownAndEnabled(production), c.production) << production->objectName().toStdString();
        EXPECT_TRUE(ShownAndEnabled(main->menuEditSetup)) << "no other menu follows the mode";
        EXPECT_EQ(PartNumberText, std::string(ProgramVersion.Comments) + c.suffix);
        EXPECT_EQ(main->windowTitle(), QStringLiteral("ZELT Programmer"));
        if (c.engineer) {
            EXPECT_TRUE(IsRangeEnabled(1, 9)) << "engineering mode enables every board and range";
        }

        // The settings file is written on the way out, so the program has to be closed before its
        // place can be checked.
        ASSERT_TRUE(Close());
        const std::string inConfig = config + "/zelt.ini";
        EXPECT_EQ(std::filesystem::exists(inConfig), c.settingsInConfigFolder);
        EXPECT_EQ(std::filesystem::exists(settings), !c.settingsInConfigFolder);
        // The window goes before the next pass deletes the folders and starts the program again.
        main.reset();
    }
}

TEST_F(StartedProgram, StartsWithNoFilesAtAll)
{
    Start();
    EXPECT_FALSE(EngineerMode || ProductionMode || DebugMode);
    EXPECT_EQ(DataFileName, program + "/default.dat");
    EXPECT_EQ(TestFileName, program + "/default.tst");
    EXPECT_EQ(BootCodeFileName, "");
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com1 / Com2"));
    // Outside engineer mode the panel names the data file alone, in lower case; the engineer tests
    // expect the test file after it.
    EXPECT_EQ(main->PanelText(3), QString::fromStdString(program + "/default.dat").toLower());
    EXPECT_EQ(TransceiverParms, DefaultTransceiverCopy);
    ConfigRecord defaults;
    // Radio type and range are filled in before InitUserParmsDefaults is called, so the expected
    // record is built for the same radio as the default transceiver record.
    defaults.Eeprom.RadioType = DefaultTransceiverCopy.RadioType;
    defaults.Eeprom.RadioRange = DefaultTransceiverCopy.RadioRange;
    InitUserParmsDefaults(defaults);
    EXPECT_EQ(UserParms, defaults);
    // These two flags match what exit writes below: the Data key is stored, the Test key is not.
    EXPECT_TRUE(main->RememberDataFile);
    EXPECT_FALSE(main->RememberTestFile);
    EXPECT_FALSE(main->DataModified);
    EXPECT_TRUE(main->menuUtilsToolBar->isChecked());
    EXPECT_TRUE(main->toolbarTest->isVisible());
    EXPECT_FALSE(std::filesystem::exists(settings)) << "the load step writes nothing";
    EXPECT_TRUE(messages.messages.empty());

    // The four terminals exist with their types, none of them loaded.
    for (const auto& [name, type] : {std::pair{"PrimaryTextTerminal", 0}, {"SecondaryTextTerminal", 1},
                                     {"PrimaryHexTerminal", 4}, {"SecondaryHexTerminal", 5}}) {
        ASSERT_NE(catalog().Existing(name), nullptr) << name;
        EXPECT_EQ(catalog().Member(name, "thisFormType").toInt(), type);
        EXPECT_FALSE(catalog().IsLoaded(name));
    }

    ASSERT_TRUE(Close());
    // The vectors are compared in order, so this fixes the sequence of the sections as well as
    // their names. The diagnostics filter section is absent because that window was not opened in
    // this run.
    EXPECT_EQ(Sections(settings), (std::vector<std::string>{"Main Window", "Primary Port Settings",
                                                            "Secondary Port Settings", "Filenames"}));
    // The "<missing>" default separates a key that is absent from one that is present with an
    // empty value, which would come back as "".
    EXPECT_EQ(ReadProfileString("Filenames", "Data", "<missing>", settings), program + "/default.dat");
    EXPECT_EQ(ReadProfileString("Filenames", "Test", "<missing>", settings), "<missing>");
    EXPECT_EQ(ReadProfileString("Primary Port Settings", "Comm Port", "<missing>", settings), "1");
}

// The alarm/filter file beside the program is read by the load step and
// rewritten at exit only after its editor was opened.
TEST_F(StartedProgram, ReadsTheAlarmFilterFileAndRewritesItOnlyWhenItsEditorWasOpened)
{
    const std::string file = program + "/filter.dia";
    const std::string text = "[Alarms]\r\nLow RSSI=-120\r\n[Filters]\r\nFilter IDs 00=7,1029\r\n";
    TempDir::WriteFile(file, text);
    Start();
    EXPECT_EQ(AlarmLimits[0], -120);
    EXPECT_EQ(FilterIdCount, 2);
    ASSERT_TRUE(Close());
    // The comparison covers the whole text, so even a rewrite with the same values in another
    // layout would fail.
    EXPECT_EQ(TempDir::ReadFile(file), text);

    Start();
    // Opening the editor is enough to cause the rewrite; no value is changed here.
    catalog().Open("formDiagFilt");
    ASSERT_TRUE(Close());
    EXPECT_EQ(ReadProfileString("Filters", "Filter IDs 00", "<missing>", file), "7,1029");
    // The input held only entry 00. An empty result instead of "<missing>" means that entry 99 now
    // exists without a value, which proves the file was written anew.
    EXPECT_EQ(ReadProfileString("Filters", "Filter IDs 99", "<missing>", file), "");
    EXPECT_EQ(ReadProfileString("Diagnostics Filter Window", "Alarm/Filter Filename", "<missing>", settings), file);
}

TEST_F(StartedProgram, FirstActivationShowsTheSplashThenForcesThePrimaryPortOpen)
{
    // With false as second argument Start leaves out the first activation, so the state between
    // loading and activation can be checked and the test triggers the activation itself.
    Start({}, false);
    EXPECT_FALSE(primary->open) << "the load step opens no port";
    EXPECT_EQ(PrimaryPort().portNumber, 1);
    EXPECT_EQ(SecondaryPort().portNumber, 2);

    main->MDIForm_Activate();
    EXPECT_EQ(test::InstantSplash::showings, 1);
    EXPECT_TRUE(primary->open);
    // With no settings file these are the default line settings: 9600 baud, no parity, 8 data
    // bits, 1 stop bit.
    EXPECT_EQ(primary->settings, "9600,n,8,1");
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
    EXPECT_FALSE(secondary->open);

    // Later activations do nothing.
    PrimaryPort().CloseCommPort();
    // The port was closed just before, so a second forced opening would show up as an open port.
    main->MDIForm_Activate();
    // Pending events are run first, so an opening that was only queued would be caught as well.
    ProcessEvents();
    EXPECT_EQ(test::InstantSplash::showings, 1);
    EXPECT_FALSE(primary->open);

    ASSERT_TRUE(Close());
    EXPECT_FALSE(PrimaryPort().GetCommPortOpen());
}

TEST_F(StartedProgram, AnUnopenablePrimaryPortIsReportedAndTheProgramRunsOn)
{
    Start({}, false);
    // The failure has to be set up before the activation, because that is the step that opens the
    // port.
    primary->Fail("PortOpen", "No such device");
    main->MDIForm_Activate();
    // A wrong count must end the test here, since the next line indexes the first message.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Could Not Open Com Port 1\r\nNo such device");
    EXPECT_FALSE(PrimaryPort().GetCommPortOpen());
    EXPECT_TRUE(Close());
}

TEST_F(StartedProgram, RemembersTheFilesAndPortsOfTheSettingsFile)
{
    TempDir::WriteFile(dir.file("unit.tst"), "[Transceiver Parameters]\nTx Time=5\n");
    TempDir::WriteFile(dir.file("unit.dat"), "[Channel 3]\nTx Frequency=406.1\n");
    // The Test name has blanks on both sides, which are trimmed. The empty App Code stays empty,
    // as there is no default name for it. The file has no primary port section, so that port keeps
    // its default of 1 while the secondary one becomes 7.
    TempDir::WriteFile(settings, "[Filenames]\nData=" + dir.file("unit.dat") + "\nTest=  " + dir.file("unit.tst") +
                                     "  \nBoot Code=boot.ldr\nApp Code=\n"
                                     "[Secondary Port Settings]\nComm Port=7\n");
    Start("/EngineerTest");
    EXPECT_EQ(DataFileName, dir.file("unit.dat"));
    EXPECT_EQ(TestFileName, dir.file("unit.tst"));
    EXPECT_EQ(BootCodeFileName, "boot.ldr");
    EXPECT_EQ(AppCodeFileName, "");
    EXPECT_EQ(TransceiverParms.TxTime, 5);
    // Channel 3 of the file is index 2 of the array, and the value is scaled by a million: 406.1
    // becomes 406100000.
    EXPECT_EQ(UserParms.Flash.Channel[2].TxFrequency, 406100000);
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com1 / Com7"));
    EXPECT_EQ(main->statusBarInfo->currentMessage(), QString()) << "usable ports need no note";
    EXPECT_EQ(main->PanelText(3),
              QString::fromStdString(dir.file("unit.dat") + "   |   " + dir.file("unit.tst")).toLower());
}

TEST_F(StartedProgram, AFileThatCannotBeLoadedFallsBackToTheDefaultFileWhichIsLoaded)
{
    // Of the two defaults only default.dat exists. The data fallback must therefore really load a
    // file, whereas the test fallback takes over the name default.tst and keeps the built-in
    // transceiver values.
    TempDir::WriteFile(program + "/default.dat", "[Channel 1]\nTx Frequency=406.5\n");
    TempDir::WriteFile(settings, "[Filenames]\nData=" + dir.file("gone.dat") + "\nTest=" + dir.file("gone.tst") + "\n");
    Start("/EngineerTest");
    EXPECT_EQ(DataFileName, program + "/default.dat");
    EXPECT_EQ(UserParms.Flash.Channel[0].TxFrequency, 406500000) << "the status bar names what is loaded";
    EXPECT_EQ(TestFileName, program + "/default.tst");
    EXPECT_EQ(TransceiverParms, DefaultTransceiverCopy);
    EXPECT_EQ(main->PanelText(3),
              QString::fromStdString(program + "/default.dat   |   " + program + "/default.tst").toLower());
    // Remembered files that are simply gone are passed over without a message, unlike files that
    // exist but cannot be read.
    EXPECT_TRUE(messages.messages.empty());
}

// One message that names each of the six files start-up reads once, in the
// program's folder, with a reason that begins so.
void ExpectStartUpFilesNamedOnce(const std::vector<std::string>& texts, const std::string& program,
                                 const std::string& reasonStart)
{
    // A failed assertion leaves only this helper; the calling test carries on after it.
    ASSERT_EQ(texts.size(), 1u);
    for (const char* file : {"zelt.ini", "tune.ini", "filter.dia", "default.dat", "default.tst", "radspecs.cfg"}) {
        // An empty reasonStart accepts any reason after the colon.
        const std::string named = "The program did not read " + program + "/" + file + ": " + reasonStart;
        const size_t at = texts[0].find(named);
        EXPECT_NE(at, std::string::npos) << file;
        // The second search begins one character past the first hit. If there was no hit, npos + 1
        // wraps to 0 and the search again finds nothing, so a missing file is reported once and
        // not also as named twice.
        EXPECT_EQ(texts[0].find(named, at + 1), std::string::npos) << file << " named twice";
    }
}

// Start-up with its files made a device, a pipe or an oversized file: the
// program starts on its defaults, one message names each such file once, and
// none of them is written over at exit.
TEST_F(StartedProgram, FilesThatCannotBeReadAreNamedOnceAtStartUpAndLeftAlone)
{
    TakeRefusedFiles();
    // Reading /dev/zero never reaches an end, so a loader without a size limit would not finish.
    const auto zeroLink = [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); };
    // Opening a pipe for reading normally blocks until a writer appears, and none does here.
    const auto pipe = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    const auto oversize = [](const std::string& path) {
        TempDir::WriteFile(path, "[Filenames]\r\n");
        // Extending the file to 3 MiB fills it with zero bytes behind the valid section header.
        ASSERT_EQ(truncate(path.c_str(), 3 << 20), 0);
    };
    zeroLink(settings);
    pipe(program + "/tune.ini");
    oversize(program + "/filter.dia");
    zeroLink(program + "/default.dat");
    pipe(program + "/default.tst");
    oversize(program + "/radspecs.cfg");
    Start("/EngineerTest");
    EXPECT_EQ(TransceiverParms, DefaultTransceiverCopy);
    EXPECT_EQ(DataFileName, program + "/default.dat");
    ExpectStartUpFilesNamedOnce(messages.Texts(), program, "");

    messages.messages.clear();
    ASSERT_TRUE(Close());
    struct stat st {};
    // lstat looks at the link itself. With stat the link would be followed, and the check could
    // not tell whether it is still there.
    ASSERT_EQ(lstat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((program + "/filter.dia").c_str(), &st), 0);
    // Size and first 13 bytes, the length of the header with its line end, together show that exit
    // did not replace the file.
    EXPECT_EQ(st.st_size, 3 << 20);
    EXPECT_EQ(TempDir::ReadFile(program + "/filter.dia").substr(0, 13), "[Filenames]\r\n");
}

// Start-up with its files made folders or files that cannot be read: the
// same one message names each with its reason.
TEST_F(StartedProgram, FilesThatAreThereButCannotBeReadAreNamedAtStartUp)
{
    TakeRefusedFiles();
    const auto folder = [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); };
    // A link that points to itself exists as a folder entry, but opening it fails because it never
    // resolves.
    const auto loop = [](const std::string& path) { ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0); };
    // The superuser reads a file of any mode: a folder stands in for it then.
    const auto unreadable = [&](const std::string& path) {
        if (geteuid() == 0) return folder(path);
        TempDir::WriteFile(path, "[Filenames]\r\n");
        // The mode is taken away only after the content is in place, since writing needs the
        // permission.
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
    };
    folder(settings);
    unreadable(program + "/tune.ini");
    loop(program + "/filter.dia");
    folder(program + "/default.dat");
    unreadable(program + "/default.tst");
    loop(program + "/radspecs.cfg");
    Start("/EngineerTest");
    EXPECT_EQ(TransceiverParms, DefaultTransceiverCopy);
    // Here the start of the reason is checked too, so these files must be reported as unreadable
    // and not refused on other grounds.
    ExpectStartUpFilesNamedOnce(messages.Texts(), program, "it could not be read: ");
    messages.messages.clear();
    ASSERT_TRUE(Close());
    struct stat st {};
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A key that is present but blank counts like an absent one for the data and test names, while an
// empty App Code name is left empty.
TEST_F(StartedProgram, AnEmptyRememberedNameFallsBackToTheDefault)
{
    TempDir::WriteFile(settings, "[Filenames]\nData=\nTest=\n");
    Start();
    EXPECT_EQ(DataFileName, program + "/default.dat");
    EXPECT_EQ(TestFileName, program + "/default.tst");
}

TEST_F(StartedProgram, MainWindowPlacementAndToolbarAreRestored)
{
    TempDir::WriteFile(settings, "[Main Window]\nMaximized=False\nLeft=1500\nTop=abc\nWidth=10500\nHeight=8250\n"
                                 "Tool Bar Enable=False\n");
    // The outer size is set again at the first activation, when the window
    // system's frame is known.
    Start();
    // Positions and sizes are stored in twips, 15 to the pixel: 1500 gives 100, 10500 gives 700
    // and 8250 gives 550. Top is not a number, so y is compared with itself and any value passes.
    EXPECT_EQ(main->frameGeometry(), QRect(100, main->frameGeometry().y(), 700, 550));
    EXPECT_FALSE(main->menuUtilsToolBar->isChecked());
    EXPECT_FALSE(main->toolbarTest->isVisible());
    EXPECT_FALSE(main->toolbarTest->isEnabled());
    main.reset();

    // Maximized: the four geometry keys are not read.
    TempDir::WriteFile(settings, "[Main Window]\nMaximized=True\nLeft=1500\nWidth=10500\nTool Bar Enable=1\n");
    Start();
    EXPECT_TRUE(main->isMaximized());
    // The stored width of 10500 twips would have given 700 pixels.
    EXPECT_NE(main->normalGeometry().width(), 700);
    // The value 1 switches the toolbar on, so the key takes a number as well as the word False
    // used above.
    EXPECT_TRUE(main->menuUtilsToolBar->isChecked());
    EXPECT_TRUE(main->toolbarTest->isVisible());
}

TEST_F(StartedProgram, AMainWindowRememberedOffTheScreenOpensWhollyOnIt)
{
    const QRect screen = twips.available;
    struct Case {
        const char* keys; // in twips, 15 to the pixel
        QRect expected;
    };
    // Each axis is corrected on its own and the size is kept. In the first case Left is about -38
    // pixels and moves to the screen's left edge, while Top, 450 / 15 = 30, stays. In the second
    // Left is 2000 pixels and is pulled back until the right edges meet. The + 1 is needed because
    // QRect's right() and bottom() name the last pixel inside the rectangle.
    const Case cases[] = {
        {"Left=-565\nTop=450\nWidth=10500\nHeight=8250\n", {screen.left(), 30, 700, 550}},
        {"Left=30000\nTop=-3000\nWidth=10500\nHeight=8250\n", {screen.right() + 1 - 700, screen.top(), 700, 550}},
        {"Left=1500\nTop=90000\nWidth=10500\nHeight=8250\n", {100, screen.bottom() + 1 - 550, 700, 550}},
        // Larger than the screen: its top left corner on it.
        {"Left=-90000\nTop=-90000\nWidth=15000\nHeight=12000\n", {screen.left(), screen.top(), 1000, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir::WriteFile(settings, std::string("[Main Window]\n") + c.keys);
        Start();
        EXPECT_EQ(main->frameGeometry(), c.expected);
        main.reset();
    }
}

// Only the bad number is replaced; the other keys of the same section, here baud rate and parity,
// still apply.
TEST_F(StartedProgram, APortNumberOutsideOneTo255IsReplacedByTheDefaultWithANote)
{
    const std::string text = "[Primary Port Settings]\nComm Port=300\nBaud Rate=19200\n"
                             "[Secondary Port Settings]\nComm Port=0\nParity=e\n";
    TempDir::WriteFile(settings, text);
    Start();
    EXPECT_EQ(PrimaryPort().portNumber, 1);
    EXPECT_EQ(SecondaryPort().portNumber, 2);
    EXPECT_EQ(PrimaryPort().baudRate, 19200);
    EXPECT_EQ(SecondaryPort().parityStr, "e");
    EXPECT_EQ(main->PanelText(2), QStringLiteral("Com1 / Com2"));
    // Both notes share one status bar message, the primary port's first, each naming its section,
    // the rejected value and the port used instead.
    EXPECT_EQ(main->statusBarInfo->currentMessage(),
              QStringLiteral("Primary Port Settings: Comm Port=300 is no port 1 to 255, Com1 is used.  "
                             "Secondary Port Settings: Comm Port=0 is no port 1 to 255, Com2 is used."));
    // This is checked while the program is still running, so it covers start-up only and not what
    // exit would write.
    EXPECT_EQ(TempDir::ReadFile(settings), text) << "nothing in the file changes";
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(StartedProgram, TheMainWindowCannotBeMadeSmallerThanItsMinimum)
{
    Start();
    main->resize(100, 100);
    // 9400 x 7560 twips at 15 twips per pixel, the window's frame included.
    EXPECT_EQ(main->frameGeometry().size(), QSize(627, 504));
}

// The libraries are looked up beside the test executable, and a library that is not there yields
// false. The classes are then found by ProgID, each record carrying the path of the library it
// came from.
TEST(ControlLibraries, RegisterTheirClassesThroughTheirOwnEntryPoints)
{
    // The application object must exist before applicationDirPath is asked for.
    test::WidgetApplication();
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_TRUE(RegisterControlLibrary(folder + "/libvaltrix.so"));
    EXPECT_TRUE(RegisterControlLibrary(folder + "/libfitwell.so"));
    EXPECT_FALSE(RegisterControlLibrary(folder + "/libmissing.so"));
    const auto valtrix = ClassRegistry::Instance().FindByProgId("ValtrixControl.Valtrix");
    const auto fitwell = ClassRegistry::Instance().FindByProgId("Fitwell.controlFitwell");
    ASSERT_TRUE(valtrix && fitwell);
    EXPECT_NE(valtrix->Library.find("libvaltrix.so"), std::string::npos);
    EXPECT_NE(fitwell->Library.find("libfitwell.so"), std::string::npos);
    // The loop runs over its own copy of the records, so unregistering does not disturb the
    // iteration. The registry is shared by the whole process; emptying it keeps these classes from
    // reaching later tests.
    const std::vector<ClassRecord> registered = ClassRegistry::Instance().Records();
    for (const ClassRecord& record : registered) ClassRegistry::Instance().Unregister(record.ClassId);
}

TEST(Splash, ShowsTheVersionAndClosesOnAPlainKeyOrItsTimer)
{
    test::WidgetApplication();
    // The text is set before the form is created, because the part number label shows this global.
    PartNumberText = "70-4500-0#";
    formSplash splash;
    bool checked = false;
    // ShowModal blocks until the form closes, so the checks are queued beforehand and run inside
    // its event loop, while the splash is up.
    QTimer::singleShot(0, &splash, [&] {
        EXPECT_TRUE(splash.loaded);
        EXPECT_TRUE(splash.IsShownModal());
        EXPECT_EQ(splash.labelTitle->text(), QStringLiteral("ZELT Programmer"));
        EXPECT_EQ(splash.labelPartNumber->text(), QStringLiteral("70-4500-0#"));
        EXPECT_TRUE(splash.labelRevision->text().startsWith(QStringLiteral("Revision ")));
        EXPECT_TRUE(splash.timerSplash.Running());
        // Neither a key held with Ctrl nor a modifier key on its own may close the splash.
        // sendEvent delivers at once and does not take ownership, so events on the stack are fine.
        QKeyEvent withCtrl(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(&splash, &withCtrl);
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&splash, &shift);
        EXPECT_TRUE(splash.loaded);
        checked = true;
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(&splash, &plain);
        EXPECT_FALSE(splash.loaded);
    });
    splash.ShowModal();
    // Without this flag the test would also pass if the splash closed before the queued checks
    // ran.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(splash.loaded);
    EXPECT_FALSE(splash.timerSplash.Running());

    // Its timer's tick closes it too.
    QTimer::singleShot(0, &splash, [&] { splash.timerSplash.Tick(); });
    splash.ShowModal();
    EXPECT_FALSE(splash.loaded);
}

} // namespace
} // namespace zelt
