/*
 * Drives the window for filter IDs and alarm and filter limits through its own widgets, with a
 * scripted file dialog and recorded messages standing in for the user. A typical test writes a
 * .dia file, has the form read it into the shared records, opens the window, edits and then closes
 * or saves. The edits live in the window's copies until a commit moves them to FilterIds,
 * AlarmLimits and FilterLimits. Those records are global and outlive the form, so the tests begin
 * with StartWith to load a known state.
 */
#include "diagnostics/formdiagfilt.h"

#include "core/appfolders.h"
#include "core/profile.h"
#include "editors/selectitem.h"
#include "support/recordingmessages.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "valtrix/valtrix.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <vector>

namespace zelt {
namespace {

using test::TempDir;

constexpr const char* kSection = "Diagnostics Filter Window";

// Stops at FilterIdCount, since entries of FilterIds beyond the count are not part of the list.
std::vector<double> SharedIds()
{
    return std::vector<double>(FilterIds.begin(), FilterIds.begin() + FilterIdCount);
}

// The default "<missing>" keeps an absent key apart from one that is present but empty, which
// reads as "".
std::string Key(const std::string& file, const std::string& section, const std::string& key)
{
    return ReadProfileString(section, key, "<missing>", file);
}

class DiagFiltTest : public ::testing::Test {
protected:
    // The Qt application has to exist before any widget is made. The program folder is set before
    // the start-up read, which looks there for filter.dia when the settings name no file.
    void SetUp() override
    {
        test::WidgetApplication();
        SetProgramFolder(dir.path());
        form = std::make_unique<formDiagFilt>();
    }
    void TearDown() override
    {
        // The form goes first, while the program folder it was made under is still set.
        form.reset();
        SetProgramFolder({});
    }

    // The start-up read of a file holding the ID keys given.
    void StartWith(const std::string& ids, const std::string& limits = {})
    {
        // The limits land under [Alarms], so a test that wants other filter limits sets
        // FilterLimits itself after this call.
        TempDir::WriteFile(program, "[Alarms]\r\n" + limits + "[Filters]\r\n" + ids);
        form->RestoreFormParameters(settings, kSection);
    }
    void Open()
    {
        // A failed ASSERT here leaves this helper but not the calling test.
        form->Show();
        ASSERT_TRUE(form->loaded);
    }
    // Answers the closing prompt and presses the button.
    void Close(QPushButton* button, MessageAnswer answer)
    {
        // The answer is queued before the click because the prompt is asked and answered inside
        // it.
        messages.answers.push_back(answer);
        button->click();
        EXPECT_FALSE(form->loaded);
    }
    // Gives the entries in the order shown, which is not sorted once IDs have been added by hand.
    std::vector<std::string> ListTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < form->comboFilterIDs->count(); ++i)
            texts.push_back(form->comboFilterIDs->itemText(i).toStdString());
        return texts;
    }
    std::string ShortId() const { return form->textShortId->text().toStdString(); }
    std::string EntryText() const { return form->textFilterID->Text().toStdString(); }

    // Declared first because the paths below are built from it; form comes last so that it is
    // destroyed before the rest.
    TempDir dir;
    std::string program = dir.file("filter.dia");
    std::string settings = dir.file("zelt.ini");
    test::RecordingMessageService messages;
    test::ScriptedFileDialog dialogs;
    std::unique_ptr<formDiagFilt> form;
};

TEST_F(DiagFiltTest, StartUpReadsTheFileTheSettingsNameOrFilterDiaBesideTheProgram)
{
    StartWith("Filter IDs 00=9,3\r\n");
    EXPECT_EQ(form->alarmFilterFilename, program);
    // The file says 9,3; the read sorts the shared list.
    EXPECT_EQ(SharedIds(), (std::vector<double>{3, 9}));

    const std::string other = dir.file("Site.dia");
    TempDir::WriteFile(other, "[Filters]\r\nFilter IDs 00=1029\r\n");
    TempDir::WriteFile(settings, std::string("[") + kSection + "]\r\nAlarm/Filter Filename=" + other + "\r\n");
    form->RestoreFormParameters(settings, kSection);
    EXPECT_EQ(form->alarmFilterFilename, other);
    EXPECT_EQ(SharedIds(), (std::vector<double>{1029}));
    // 1029 is 1024 + 5. The short form keeps the 5 and loses the rest, so the ID counts as
    // truncated.
    EXPECT_EQ(TruncatedShortIdCount, 1);

    // Not opened during the run: neither the settings nor the file are written.
    std::filesystem::remove(other);
    std::filesystem::remove(settings);
    // The form has never been shown, so this call has nothing to write. Removing both files first
    // makes any write visible as a file that exists again.
    form->SaveFormParameters(settings, kSection);
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(settings));
}

TEST_F(DiagFiltTest, LoadListsTheIdsWithoutZeroAndRepeatsAndTheBoxesFollowTheSelection)
{
    StartWith("Filter IDs 00=0,1029,5,5,7\r\n", "Low Temperature=-90\r\n");
    Open();
    EXPECT_EQ(form->Caption(), "Diagnostic IDs, Alarms and Filters");
    // From 0,1029,5,5,7 the list drops the 0 and the second 5 and shows the rest in rising order.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"5", "7", "1029"}));
    EXPECT_EQ(form->comboFilterIDs->currentIndex(), 0);
    EXPECT_EQ(EntryText(), "5");
    EXPECT_EQ(ShortId(), "  5");
    EXPECT_EQ(form->labelFilename->text(), QString::fromStdString(program).toLower());
    // The alarm set, clamped in the window's copy only.
    EXPECT_TRUE(form->optionAlarmSelect->isChecked());
    // The file's -90 is shown as -65, one temperature step of 5 above -70, the value to which a
    // filter low of -80 is raised in the tests further down.
    EXPECT_EQ(form->textLoTemp->Text(), "-65");
    EXPECT_EQ(AlarmLimits[2], -90);

    test::SelectItem(form->comboFilterIDs, "1029");
    EXPECT_EQ(ShortId(), "+ 5");

    // Another file opened with the last entry selected: the selection keeps
    // its place as far as the new list goes, and the entry box takes the
    // selected entry's ID (FilterIds holds 0 and a repeat in front of it).
    const std::string other = dir.file("Other.DIA");
    // The selection stood at index 2 and the new list has two entries, so it moves to index 1.
    // Index 1 of FilterIds would not be 2050, because of the 0 and the repeated 8, so the entry
    // box cannot be filled from there by the same index.
    TempDir::WriteFile(other, "[Filters]\r\nFilter IDs 00=8,0,8,2050\r\n");
    dialogs.Choose(other);
    form->buttonOpen->click();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"8", "2050"}));
    EXPECT_EQ(form->comboFilterIDs->currentIndex(), 1);
    EXPECT_EQ(EntryText(), "2050");
    // 2050 is 2 * 1024 + 2, hence the 2 with the plus sign for the part cut off.
    EXPECT_EQ(ShortId(), "+ 2");

    // An empty list selects nothing and leaves the entry box alone.
    TempDir::WriteFile(other, "[Filters]\r\nFilter IDs 00=0\r\n");
    dialogs.Choose(other);
    form->buttonOpen->click();
    EXPECT_EQ(form->comboFilterIDs->count(), 0);
    EXPECT_EQ(ShortId(), "");
    EXPECT_EQ(EntryText(), "2050");
}

TEST_F(DiagFiltTest, AddAndDeleteIds)
{
    StartWith("Filter IDs 00=5\r\n");
    Open();
    form->textFilterID->SetText(QStringLiteral("1029"));
    form->buttonAddID->click();
    // A new ID goes to the end of the list and becomes the selection.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"5", "1029"}));
    EXPECT_EQ(form->comboFilterIDs->currentText(), "1029");
    EXPECT_EQ(ShortId(), "+ 5");

    // Enter in the entry box adds as well; 0 and a listed ID add nothing.
    form->textFilterID->SetText(QStringLiteral("700"));
    QTest::keyClick(form->textFilterID->TextEntry(), Qt::Key_Return);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"5", "1029", "700"}));
    // Adding a listed ID selects its entry, which is why 5 is current below; the 0 after it leaves
    // that selection alone.
    form->textFilterID->SetText(QStringLiteral("5"));
    form->buttonAddID->click();
    form->textFilterID->SetText(QStringLiteral("0"));
    form->buttonAddID->click();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"5", "1029", "700"}));
    EXPECT_EQ(form->comboFilterIDs->currentText(), "5");

    // Deleting the first entry selects the one that moves up into its place, 1029.
    form->buttonDeleteID->click();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"1029", "700"}));
    EXPECT_EQ(ShortId(), "+ 5");
    test::SelectItem(form->comboFilterIDs, "700");
    // Deleting the last entry has no successor to select, so the selection falls back to the one
    // before it.
    form->buttonDeleteID->click();
    EXPECT_EQ(form->comboFilterIDs->currentText(), "1029");
    form->buttonDeleteID->click();
    EXPECT_EQ(form->comboFilterIDs->count(), 0);
    EXPECT_EQ(ShortId(), "");
    form->buttonDeleteID->click(); // nothing selected: nothing happens
    EXPECT_TRUE(messages.messages.empty());
    // The shared list is untouched until a commit.
    EXPECT_EQ(SharedIds(), (std::vector<double>{5}));
}

TEST_F(DiagFiltTest, The2049thIdIsRefused)
{
    std::string keys;
    // Fills 64 keys with 32 IDs each, 2048 in all: key 0 holds 1 to 32 and key 63 holds 2017 to
    // 2048. The IDs are distinct and not zero, so none is dropped from the list.
    for (int n = 0; n < 64; ++n) {
        keys += FilterIdKey(n) + "=";
        for (int i = 1; i <= 32; ++i) keys += (i > 1 ? "," : "") + std::to_string(n * 32 + i);
        keys += "\r\n";
    }
    StartWith(keys);
    Open();
    ASSERT_EQ(form->comboFilterIDs->count(), 2048);
    form->textFilterID->SetText(QStringLiteral("5000"));
    form->buttonAddID->click();
    EXPECT_EQ(form->comboFilterIDs->count(), 2048);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The refusal has to name the limit; the rest of its wording is left open.
    EXPECT_NE(messages.messages[0].text.find("2048"), std::string::npos);
}

TEST_F(DiagFiltTest, OkCommitsTheEditsAndTheExitWritesThem)
{
    StartWith("Filter IDs 00=0,9,3,3\r\n");
    Open();
    form->textFilterID->SetText(QStringLiteral("2053"));
    form->buttonAddID->click();
    form->textHiRssi->SetText(QStringLiteral("-30")); // at the filter high: one step below
    form->optionFilterSelect->click();
    // The box now shows the filter high, which is -30 as well. The alarm value typed before has
    // been put away in its own set and ends up as -31.
    EXPECT_EQ(form->textHiRssi->Text(), "-30");
    form->textLoBatt->SetText(QStringLiteral("07.5"));
    // The No is given on purpose: OK commits the edits all the same.
    Close(form->buttonOK, MessageAnswer::No);

    ASSERT_EQ(messages.messages.size(), 1u);
    const Message& prompt = messages.messages[0];
    EXPECT_EQ(prompt.text, "Save Data before closing?");
    EXPECT_EQ(prompt.title, "Diagnostic IDs, Alarms and Filters");
    EXPECT_EQ(prompt.icon, MessageIcon::Question);
    EXPECT_EQ(prompt.buttons, MessageButtons::YesNo);

    EXPECT_EQ(SharedIds(), (std::vector<double>{3, 9, 2053}));
    EXPECT_EQ(ExactShortIdCount, 2);
    // 3 and 9 fit the short form exactly, while 2053 is 2 * 1024 + 5 and is cut to 5.
    EXPECT_EQ(TruncatedShortIdCount, 1);
    EXPECT_EQ(AlarmLimits[1], -31);
    EXPECT_EQ(FilterLimits[4], 7.5f);
    // Written at exit, not before.
    EXPECT_EQ(Key(program, "Filters", "Filter IDs 00"), "0,9,3,3");
    form->SaveFormParameters(settings, kSection);
    EXPECT_EQ(Key(program, "Filters", "Filter IDs 00"), "3,9,2053");
    EXPECT_EQ(Key(program, "Alarms", "High RSSI"), "-31");
    // The number is written, not the text typed, so 07.5 comes out as 7.5.
    EXPECT_EQ(Key(program, "Filters", "Low Battery"), "7.5");
    EXPECT_EQ(Key(settings, kSection, "Alarm/Filter Filename"), program);
    EXPECT_NE(Key(settings, kSection, "Left"), "<missing>");
}

TEST_F(DiagFiltTest, CancelKeepsTheSharedRecordsUnlessTheAnswerIsYes)
{
    StartWith("Filter IDs 00=4\r\n");
    // A copy, because AlarmLimits itself is what an unwanted commit would change.
    const LimitSet alarms = AlarmLimits;
    // Each call opens the window again and makes the same two edits, one to the ID list and one to
    // the alarm limits, so both kinds are checked after each way of closing.
    auto edit = [this] {
        Open();
        form->textFilterID->SetText(QStringLiteral("6"));
        form->buttonAddID->click();
        form->textLoRssi->SetText(QStringLiteral("-100"));
    };

    edit();
    Close(form->buttonCancel, MessageAnswer::No);
    EXPECT_EQ(SharedIds(), (std::vector<double>{4}));
    EXPECT_EQ(AlarmLimits, alarms);

    // The close box: no prompt, nothing kept; the next load starts afresh.
    edit();
    form->Unload(UnloadMode::ControlMenu);
    // The one message is still that of the Cancel above.
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(SharedIds(), (std::vector<double>{4}));
    Open();
    EXPECT_EQ(form->comboFilterIDs->count(), 1);
    EXPECT_EQ(form->textLoRssi->Text(), "-130");
    form->Unload(UnloadMode::ControlMenu);

    // Esc presses Cancel, whichever control has the focus; Yes commits, the
    // file waits for the exit.
    edit();
    messages.answers.push_back(MessageAnswer::Yes);
    QApplication::setActiveWindow(form.get());
    // The key goes to the focused control and not to the form, so the test shows that Esc reaches
    // Cancel from there.
    QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(SharedIds(), (std::vector<double>{4, 6}));
    EXPECT_EQ(AlarmLimits[0], -100);
    EXPECT_EQ(Key(program, "Filters", "Filter IDs 00"), "4");
}

TEST_F(DiagFiltTest, OptionButtonsKeepEachSetsEditsClamped)
{
    StartWith("", "");
    // Set in the shared record after the read, below the lowest value the window accepts, to show
    // that the clamping is done on the window's copy.
    FilterLimits[2] = -80;
    Open();
    form->optionFilterSelect->click();
    EXPECT_EQ(form->textLoTemp->Text(), "-70");
    EXPECT_EQ(FilterLimits[2], -80); // until a commit
    // Raising the filter high also raises the ceiling for the alarm high: 150 less one step of 5
    // gives the 145 seen after the switch.
    form->textHiTemp->SetText(QStringLiteral("150"));
    form->optionAlarmSelect->click();
    EXPECT_EQ(form->textHiTemp->Text(), "145"); // the alarm high, one step under the new filter high
    form->optionFilterSelect->click();
    EXPECT_EQ(form->textHiTemp->Text(), "150");
}

TEST_F(DiagFiltTest, SaveAsCreatesANewFileAndSaveWritesTheCurrentOne)
{
    StartWith("Filter IDs 00=12\r\n");
    Open();
    // The cancelled dialog is recorded too, so the save that follows is calls[1].
    dialogs.Cancel();
    form->buttonSaveAs->click();
    EXPECT_EQ(form->alarmFilterFilename, program);

    const std::string created = dir.file("New Site.DIA");
    ASSERT_FALSE(std::filesystem::exists(created));
    dialogs.Choose(created);
    form->textFilterID->SetText(QStringLiteral("77"));
    form->buttonAddID->click();
    form->buttonSaveAs->click();
    ASSERT_EQ(dialogs.calls.size(), 2u);
    const FileDialogSettings& save = dialogs.calls[1].settings;
    EXPECT_EQ(dialogs.calls[1].kind, FileDialogKind::Save);
    EXPECT_EQ(save.DialogTitle, "Save Alarm/Filter File");
    EXPECT_EQ(save.Filter, "All Files (*.*)|*.*|Data Files (*.dia)|*.dia");
    // The index counts from 1, so 2 picks the *.dia pair of the filter string.
    EXPECT_EQ(save.FilterIndex, 2);
    EXPECT_EQ(save.DefaultExt, "dia");
    EXPECT_EQ(save.Flags, kDialogOverwritePrompt | kDialogHideReadOnly);
    EXPECT_EQ(save.InitDir, dir.path());
    // The dialog starts from the current file, split into its folder and its name.
    EXPECT_EQ(save.FileName, "filter.dia");
    EXPECT_EQ(form->alarmFilterFilename, created);
    EXPECT_EQ(form->labelFilename->text(), QString::fromStdString(created).toLower());
    // The label shows the path in lower case; alarmFilterFilename keeps the case chosen, as a
    // case-sensitive file system needs.
    EXPECT_TRUE(form->labelFilename->text().endsWith(QStringLiteral("/new site.dia")));
    EXPECT_EQ(Key(created, "Filters", "Filter IDs 00"), "12,77");
    // A key without IDs is written empty rather than left out, or this would read "<missing>".
    EXPECT_EQ(Key(created, "Filters", "Filter IDs 99"), "");
    // Saving commits as well, without the window being closed.
    EXPECT_EQ(SharedIds(), (std::vector<double>{12, 77}));

    // Save writes the current file without asking.
    form->textFilterID->SetText(QStringLiteral("3"));
    form->buttonAddID->click();
    form->buttonSave->click();
    EXPECT_EQ(dialogs.calls.size(), 2u);
    // The window lists 12, 77, 3 in the order added; the saved list is sorted.
    EXPECT_EQ(Key(created, "Filters", "Filter IDs 00"), "3,12,77");

    // A current file that has gone turns Save into Save As.
    std::filesystem::remove(created);
    // No choice is queued for this dialog, so the test expects it to be asked for and no file to
    // be written.
    form->buttonSave->click();
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[2].kind, FileDialogKind::Save);
    EXPECT_FALSE(std::filesystem::exists(created));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DiagFiltTest, ASaveThatFailsIsReported)
{
    StartWith("");
    Open();
    // The folder "gone" is never created, so the file cannot be opened for writing.
    dialogs.Choose(dir.file("gone/filter.dia"));
    form->buttonSaveAs->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    // Searching backwards from position 0 can match at the start only, so this tests for a prefix
    // and leaves the end of the message open.
    EXPECT_EQ(messages.messages[0].text.rfind("The alarm/filter file could not be saved to " + dir.file("gone"), 0),
              0u)
        << messages.messages[0].text;
}

TEST_F(DiagFiltTest, OpenReplacesTheSharedRecordsAtOnceAndCancelKeepsThem)
{
    StartWith("Filter IDs 00=4\r\n");
    Open();
    const std::string other = dir.file("other.dia");
    TempDir::WriteFile(other, "[Alarms]\r\nHigh Battery=30\r\n[Filters]\r\nLow Temperature=-80\r\n"
                              "Filter IDs 00=1,2,,3\r\n");
    dialogs.Choose(other);
    form->buttonOpen->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const FileDialogSettings& open = dialogs.calls[0].settings;
    EXPECT_EQ(dialogs.calls[0].kind, FileDialogKind::Open);
    EXPECT_EQ(open.DialogTitle, "Open Alarm/Filter File");
    EXPECT_EQ(open.Flags, kDialogFileMustExist | kDialogHideReadOnly);
    EXPECT_EQ(open.FilterIndex, 2);

    EXPECT_EQ(form->alarmFilterFilename, other);
    // The list is 1,2,,3: reading the key stops at the empty field, so the 3 is lost.
    EXPECT_EQ(SharedIds(), (std::vector<double>{1, 2}));
    // The start-up read leaves an out-of-range limit in the shared records, as the -90 above
    // shows. Opening a file from the window corrects them there: -80 becomes -70, and the alarm's
    // 30 becomes 21.
    EXPECT_EQ(FilterLimits[2], -70); // the shared records validated
    EXPECT_EQ(AlarmLimits[5], 21);
    EXPECT_EQ(form->textHiBatt->Text(), "21.0");
    // Cancel has nothing to bring back here, since Open had already replaced the shared records
    // and the current file name.
    Close(form->buttonCancel, MessageAnswer::No);
    EXPECT_EQ(SharedIds(), (std::vector<double>{1, 2}));
    EXPECT_EQ(form->alarmFilterFilename, other);
}

} // namespace
} // namespace zelt
