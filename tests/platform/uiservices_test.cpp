/*
 * Checks the file dialogs, the twip conversions and the busy pointer, mostly through doubles that
 * stand in for the real service while they are in scope. CommonDialog packs its fields into a
 * FileDialogSettings record, hands it to the current service and copies a choice back;
 * ConfigureFileDialog turns the same kind of record into a QFileDialog's state. Because the
 * services are shared by the whole process, a double has to be gone before a test that expects
 * none.
 */
#include "core/busypointer.h"
#include "platform/busycursor.h"
#include "platform/filedialog.h"
#include "platform/qtfiledialog.h"
#include "platform/screenmetrics.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

#include <QDir>
#include <QFileDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace zelt {
namespace {

const char* const kDataFilter = "All Files (*.*)|*.*|Data Files (*.dat)|*.dat";

TEST(DialogFilter, PairsAndTheirQtNameFilters)
{
    EXPECT_EQ(ParseDialogFilter(kDataFilter),
              (std::vector<FilterPair>{{"All Files (*.*)", {"*.*"}}, {"Data Files (*.dat)", {"*.dat"}}}));
    // Patterns are split at semicolons and lose the space around them. A last description without
    // a partner matches everything.
    EXPECT_EQ(ParseDialogFilter("Reports|*.txt; *.log|Lone"),
              (std::vector<FilterPair>{{"Reports", {"*.txt", "*.log"}}, {"Lone", {"*.*"}}}));
    EXPECT_TRUE(ParseDialogFilter("").empty());

    // The pattern *.* becomes a plain * for Qt, since as a glob *.* would miss names without a
    // dot.
    EXPECT_EQ(QtNameFilters(kDataFilter),
              (QStringList{QStringLiteral("All Files (*.*) (*)"), QStringLiteral("Data Files (*.dat) (*.dat)")}));
    EXPECT_EQ(QtNameFilters("Reports|*.txt;*.log"), QStringList{QStringLiteral("Reports (*.txt *.log)")});
}

TEST(CommonDialog, TheDoubleRecordsEverySettingAndTheDialogReportsCancelAsAnError)
{
    test::ScriptedFileDialog dialogs;
    CommonDialog CMDialog;
    CMDialog.DialogTitle = "Save User Data File As";
    CMDialog.Filter = kDataFilter;
    CMDialog.FilterIndex = 2;
    CMDialog.DefaultExt = "dat";
    CMDialog.Flags = kDialogFileMustExist | kDialogOverwritePrompt | kDialogHideReadOnly;
    CMDialog.InitDir = "/home/tech/units";
    CMDialog.FileName = "north.dat";

    // Answers are used up in the order they were scripted: ShowSave gets the cancel and ShowOpen
    // the choice.
    dialogs.Cancel();
    dialogs.Choose("/home/tech/units/south.dat", 1);
    EXPECT_EQ(CMDialog.ShowSave(), kDialogCancelError);
    EXPECT_EQ(CMDialog.ErrorNumber(), kDialogCancelError);
    EXPECT_EQ(CMDialog.FileName, "north.dat"); // a cancel changes nothing
    // The error number of the cancelled call is still set at this point and is reset by hand.
    CMDialog.ClearError();
    EXPECT_EQ(CMDialog.ErrorNumber(), 0);
    EXPECT_EQ(CMDialog.ShowOpen(), 0);
    EXPECT_EQ(CMDialog.FileName, "/home/tech/units/south.dat");
    EXPECT_EQ(CMDialog.FilterIndex, 1);

    // Fatal, because the lines below index both calls.
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.calls[1].kind, FileDialogKind::Open);
    // 4102 is the three flags combined, 4096 + 4 + 2. Both calls must match this record: the
    // cancel left the fields alone, and the second record was taken before its choice was written
    // back.
    const FileDialogSettings expected{"Save User Data File As", kDataFilter, 2, "dat", 4102, "/home/tech/units",
                                      "north.dat"};
    EXPECT_EQ(dialogs.calls[0].settings, expected);
    EXPECT_EQ(dialogs.calls[1].settings, expected);

    // Nothing scripted, or no dialog service at all: a cancel.
    EXPECT_EQ(CMDialog.ShowOpen(), kDialogCancelError);
}

TEST(CommonDialog, WithoutAServiceEveryDialogIsCancelled)
{
    // Fails if an earlier test left its service installed, in which case the cancel below would
    // prove nothing.
    ASSERT_EQ(CurrentFileDialogService(), nullptr);
    CommonDialog dialog;
    dialog.FileName = "x.dat";
    EXPECT_EQ(dialog.ShowOpen(), kDialogCancelError);
    EXPECT_EQ(dialog.FileName, "x.dat");
}

TEST(QtFileDialog, SettingsBecomeTheDialogsSetUp)
{
    test::WidgetApplication();
    test::TempDir dir;
    test::TempDir::WriteFile(dir.file("north.dat"), "");
    QFileDialog dialog;
    // The filter index counts from one, so 2 selects the second pair.
    ConfigureFileDialog(dialog, FileDialogKind::Save,
                        FileDialogSettings{"Save Test File As", "All Files (*.*)|*.*|Test Files (*.tst)|*.tst", 2,
                                           "tst", 4102, dir.path(), "north.dat"});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Test File As"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Test Files (*.tst)"));
    EXPECT_EQ(SelectedFilterIndex(dialog), 2);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("tst"));
    // Both paths go through QDir, so a difference in spelling alone does not fail the test.
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(QString::fromStdString(dir.path())).absolutePath());
    EXPECT_EQ(dialog.selectedFiles().value(0), QString::fromStdString(dir.file("north.dat")));

    QFileDialog open;
    ConfigureFileDialog(open, FileDialogKind::Open, FileDialogSettings{"Open", kDataFilter, 9, "", 4100, "", ""});
    EXPECT_EQ(open.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(SelectedFilterIndex(open), 1); // an index out of range: the first
}

TEST(ScreenMetrics, TwipsAndPixels)
{
    test::WidgetApplication();
    EXPECT_GT(TwipsPerPixelX(), 0);
    // The two axes get different factors so that mixing them up shows.
    test::FixedScreenMetrics metrics(12, 15);
    EXPECT_EQ(TwipsToPixelsX(1638), 136); // 136.5: halves to even
    // 9400 / 15 is 626.67, which rounds up to 627.
    EXPECT_EQ(TwipsToPixelsY(9400), 627);
    EXPECT_DOUBLE_EQ(PixelsToTwipsX(10), 120);
    EXPECT_DOUBLE_EQ(PixelsToTwipsY(10), 150);
}

TEST(BusyPointer, ShowsOverTheWindowUntilTheOutermostStepEnds)
{
    test::WidgetApplication();
    QWidget window;
    InstallBusyPointer(window);
    {
        BusyPointer outer;
        EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
        {
            BusyPointer inner;
        }
        // The inner step has ended but the outer one has not; restoring the arrow here would hide
        // that work is still going on.
        EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    // Uninstalled while the window still exists, and before the recorder takes its place.
    UninstallBusyPointer();

    test::RecordingBusyPointer recorder;
    {
        BusyPointer busy;
    }
    // One step gives exactly one switch on and one switch off.
    EXPECT_EQ(recorder.changes, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace zelt
