/*
 * Drives the window that edits the default radio table through its real widgets and checks what
 * reaches the global table and the file on disk. The fixture fills the shared globals, points both
 * folders at a temporary directory and only then builds the window. A test opens it, edits boxes,
 * switches board and range, queues an answer and clicks a button. Expected values come from a
 * table whose numbers encode board, range and point, so a value shown or saved in the wrong place
 * stands out. The globals outlive a test, so the fixture clears them afterwards.
 */
#include "editors/formradspecs.h"

#include "core/appfolders.h"
#include "model/parmfiles.h"
#include "model/rangetables.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"
#include "selectitem.h"
#include "support/widgetapp.h"
#include "valtrix/valtrix.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include <memory>

namespace zelt {
namespace {

// Returns a reference into the caller's array, so the same helper fills whole tables and patches
// single values of an expected one.
RadSpecsPoint& Point(RadSpecsArray& table, int board, int range, int point)
{
    return table[static_cast<size_t>(RangeTableIndex(board, range, point))];
}

// Every point of every board and range set apart.
RadSpecsArray TestTable()
{
    RadSpecsArray table{};
    for (int b = 0; b < kBoardCount; ++b)
        for (int r = 0; r < kRangeCount; ++r)
            for (int p = 0; p < kPointCount; ++p) {
                // Board 1, range 6, point 2 gives n = 162, hence 401620000 Hz to receive and RxCn
                // 162; the other small fields follow as n + 1 to n + 5.
                const auto n = static_cast<int16_t>(b * 100 + r * 10 + p);
                Point(table, b, r, p) = {.RxHz = 400000000 + n * 10000, .RxCn = n, .RxFc8 = int16_t(n + 1),
                                         .RxFc5 = int16_t(n + 2), .TxHz = 410000000 + n * 10000,
                                         .TxCn = int16_t(n + 3), .TxFc8 = int16_t(n + 4), .TxFc5 = int16_t(n + 5)};
            }
    return table;
}

// The installed factory table: every value apart from the test table's, and
// no frequencies for UHF range 0 (the factory file lacks them).
RadSpecsArray FactoryTable()
{
    RadSpecsArray table = TestTable();
    for (RadSpecsPoint& point : table) {
        point.RxHz += 5000000;
        point.TxHz += 5000000;
        point.RxCn = int16_t(point.RxCn + 50);
        point.TxFc5 = int16_t(point.TxFc5 + 50);
    }
    // Must come after the loop above, which would otherwise turn these zeros into 5000000.
    for (int p = 0; p < kPointCount; ++p) Point(table, 0, 0, p).RxHz = Point(table, 0, 0, p).TxHz = 0;
    return table;
}

class RadSpecsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made, so this precedes the
        // form.
        test::WidgetApplication();
        SetConfigFolder(dir.path());
        SetProgramFolder(dir.path());
        BoardEnabled.fill(true);
        RangeEnabled.fill(true);
        RadSpecsTable = TestTable();
        form = std::make_unique<formRadSpecs>();
    }
    void TearDown() override
    {
        // The window goes first, while the globals and the message recorder it works with are
        // still in place.
        form.reset();
        RadSpecsTable = {};
        RadSpecsDefaults.reset();
        BoardEnabled.fill(false);
        RangeEnabled.fill(false);
        SetConfigFolder("");
        SetProgramFolder("");
    }

    // A failed ASSERT here leaves only this helper, not the calling test, which runs on with a
    // window that did not load.
    void Open()
    {
        form->Show();
        ASSERT_TRUE(form->loaded);
    }
    // Answers the next question and presses the button.
    void Press(QPushButton* button, MessageAnswer answer)
    {
        // The answer has to be queued first, because click() runs the button's handler, question
        // included, before it returns.
        messages.answers.push_back(answer);
        button->click();
    }
    bool FileWritten() const { return IsOrdinaryFile(RadSpecsWritePath()); }

    test::TempDir dir;
    test::RecordingMessageService messages;
    std::unique_ptr<formRadSpecs> form;
};

TEST_F(RadSpecsTest, OffersOnlyEnabledBoardsAndRangesAndShowsTheFirst)
{
    BoardEnabled[0] = false;
    RangeEnabled.fill(false);
    // The flags are indexed as board + 2 * range, so 13 and 15 switch on ranges 6 and 7 of board
    // 1, the one board still enabled.
    RangeEnabled[1 + 2 * 6] = true;
    RangeEnabled[1 + 2 * 7] = true;
    Open();
    EXPECT_EQ(form->Caption(), "Setup Default Radio Frequencies and CNs");
    ASSERT_EQ(form->comboRadioType->count(), 1);
    EXPECT_EQ(form->comboRadioType->currentText(), "VHF");
    ASSERT_EQ(form->comboRadioRange->count(), 2);
    EXPECT_EQ(form->comboRadioRange->currentText(), "6");
    EXPECT_EQ(form->textRxFreq[2]->Text(), "401.620000"); // board 1, range 6, point 2
    // Point 1 of the same range has n = 161, and TxFc5 is n + 5.
    EXPECT_EQ(form->textTxFC5[1]->Text(), "166");
}

TEST_F(RadSpecsTest, OkSavesEditsOfSeveralBoardsAndRangesToTableAndFile)
{
    Open();
    EXPECT_EQ(form->comboRadioType->currentText(), "UHF");
    EXPECT_EQ(form->comboRadioRange->currentText(), "0");
    // Three edits are made in three different board and range pairs. Switching away must keep each
    // one in the window's working copy, which the later switches back check for the first two.
    form->textRxCN[0]->SetText(QStringLiteral("250"));
    test::SelectItem(form->comboRadioRange, "4");
    EXPECT_EQ(form->textRxCN[0]->Text(), "40");
    form->textTxFreq[1]->SetText(QStringLiteral("455.125"));
    test::SelectItem(form->comboRadioType, "VHF");
    // Changing the board keeps the chosen range, so the box now shows board 1, range 4, point 0:
    // 100 + 40 = 140.
    EXPECT_EQ(form->comboRadioRange->currentText(), "4");
    EXPECT_EQ(form->textRxCN[0]->Text(), "140");
    form->textTxFC8[2]->SetText(QStringLiteral("9"));
    test::SelectItem(form->comboRadioType, "UHF");
    // The frequency typed with three decimals comes back with six, which shows that it went
    // through the stored value in Hz.
    EXPECT_EQ(form->textTxFreq[1]->Text(), "455.125000");
    test::SelectItem(form->comboRadioRange, "0");
    EXPECT_EQ(form->textRxCN[0]->Text(), "250");

    Press(form->buttonOK, MessageAnswer::Ok);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0],
              (Message{"Exit and save any changes?", "Exit", MessageIcon::None, MessageButtons::OkCancel}));
    EXPECT_FALSE(form->loaded);
    RadSpecsArray expected = TestTable();
    Point(expected, 0, 0, 0).RxCn = 250;
    Point(expected, 0, 4, 1).TxHz = 455125000;
    Point(expected, 1, 4, 2).TxFc8 = 9;
    EXPECT_EQ(RadSpecsTable, expected);

    // Emptying the table first proves that the values compared below were read from the file and
    // are not left over in memory.
    RadSpecsTable = {};
    ASSERT_TRUE(ReadRadSpecs());
    EXPECT_EQ(RadSpecsTable, expected);
}

TEST_F(RadSpecsTest, QuestionsAnsweredCancelKeepTheWindowOpen)
{
    Open();
    form->textRxCN[0]->SetText(QStringLiteral("7"));
    Press(form->buttonOK, MessageAnswer::Cancel);
    EXPECT_TRUE(form->loaded);
    Press(form->buttonCancel, MessageAnswer::Cancel);
    EXPECT_TRUE(form->loaded);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Exit and save any changes?", "Exit without saving any changes?"}));
    EXPECT_EQ(messages.messages[1].title, "Exit");
    EXPECT_EQ(form->textRxCN[0]->Text(), "7");
    // The edit lives in the boxes alone: a refused OK must not have copied it to the global table.
    EXPECT_EQ(RadSpecsTable, TestTable());
    EXPECT_FALSE(FileWritten());
}

TEST_F(RadSpecsTest, CancelAfterResetDefaultsAndTheCloseBoxKeepTableAndFile)
{
    RadSpecsDefaults = FactoryTable();
    Open();
    form->buttonReset->click();
    EXPECT_TRUE(messages.messages.empty()); // no question
    EXPECT_EQ(form->textRxFreq[0]->Text(), "0.000000");
    // Point 1 has RxCn 1 in the test table and 1 + 50 = 51 in the factory table, so 51 shows that
    // the reset filled the boxes.
    EXPECT_EQ(form->textRxCN[1]->Text(), "51");
    Press(form->buttonCancel, MessageAnswer::Ok);
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(RadSpecsTable, TestTable());
    EXPECT_FALSE(FileWritten());

    // The same form object is shown again. It must load from the global table and not from the
    // working copy abandoned by Cancel.
    Open();
    EXPECT_EQ(form->textRxCN[1]->Text(), "1"); // a fresh copy
    form->textRxCN[1]->SetText(QStringLiteral("99"));
    form->close();
    EXPECT_FALSE(form->loaded);
    // The one message is the question from the Cancel button earlier; closing the window by its
    // box adds none and drops the edit.
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(RadSpecsTable, TestTable());
    EXPECT_FALSE(FileWritten());
}

TEST_F(RadSpecsTest, ResetDefaultsThenOkWritesTheFactoryTableAndKeepsLowFrequencies)
{
    RadSpecsDefaults = FactoryTable();
    Open();
    form->buttonReset->click();
    // An edit made after the reset goes on top of the factory values: this point's 52 becomes 12.
    form->textRxCN[2]->SetText(QStringLiteral("12"));
    Press(form->buttonOK, MessageAnswer::Ok);
    RadSpecsArray expected = FactoryTable();
    Point(expected, 0, 0, 2).RxCn = 12;
    EXPECT_EQ(RadSpecsTable, expected); // 0 Hz stays 0: the boxes were not edited
    RadSpecsTable = {};
    ASSERT_TRUE(ReadRadSpecs());
    EXPECT_EQ(RadSpecsTable, expected);
    EXPECT_EQ(*RadSpecsDefaults, FactoryTable()) << "the factory table itself is never edited";
}

TEST_F(RadSpecsTest, WithoutFactoryDefaultsResetSaysSoAndOkKeepsTheTable)
{
    Open();
    form->textRxCN[0]->SetText(QStringLiteral("7"));
    form->buttonReset->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "No factory defaults are installed (" + dir.file("radspecs.cfg") + "). Nothing was changed.");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(form->loaded);
    EXPECT_EQ(form->textRxCN[0]->Text(), "7");
    // With n = 1 the test table holds 400010000 Hz here, so the failed reset left the loaded
    // values alone as well as the edit.
    EXPECT_EQ(form->textRxFreq[1]->Text(), "400.010000");

    Press(form->buttonOK, MessageAnswer::Ok);
    RadSpecsArray expected = TestTable();
    Point(expected, 0, 0, 0).RxCn = 7;
    EXPECT_EQ(RadSpecsTable, expected);
}

TEST_F(RadSpecsTest, AFileThatCannotBeWrittenIsReported)
{
    test::TempDir::WriteFile(dir.file("plain"), "x");
    // The folder cannot be created because its parent is an ordinary file, so saving fails
    // whatever rights the user running the tests has.
    SetConfigFolder(dir.file("plain") + "/zelt"); // a folder under a file
    Open();
    form->textRxCN[0]->SetText(QStringLiteral("8"));
    Press(form->buttonOK, MessageAnswer::Ok);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(messages.messages[1].text, "The default radio frequencies could not be saved to " +
                                             dir.file("plain/zelt/radspecs.cfg") + ": the folder " +
                                             dir.file("plain/zelt") + " could not be made: Not a directory.");
    // A failed save still closes the window and keeps the edit in the global table; only the file
    // is missing.
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(Point(RadSpecsTable, 0, 0, 0).RxCn, 8);
}

} // namespace
} // namespace zelt
