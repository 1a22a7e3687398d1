// Cut, Copy and Paste on the focused control of the active child window.
#include "shell/clipboardcommands.h"
#include "startupfixture.h"
#include "valtrix/valtrix.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zelt {
namespace {

// A child window with a numeric box, a line edit and a rich text box.
class EditingForm : public ChildForm {
public:
    EditingForm()
    {
        auto* layout = new QVBoxLayout(this);
        number = new Valtrix(this);
        line = new QLineEdit(this);
        rich = new QTextEdit(this);
        // The tag is set while the window is built, before the box can get the focus;
        // RichTextBoxAndNoWindowAreLeftAlone relies on the edit commands passing this control by.
        rich->setProperty("Tag", QStringLiteral("RichTextBox"));
        layout->addWidget(number);
        layout->addWidget(line);
        layout->addWidget(rich);
    }
    Valtrix* number;
    QLineEdit* line;
    QTextEdit* rich;
};

class ClipboardCommands : public test::StartedProgram {
protected:
    // The program has to be running before the catalog can take the extra window. Show then makes
    // that window the active child, which the assertion confirms because the menu commands act on
    // the active child's focused control.
    void SetUp() override
    {
        StartedProgram::SetUp();
        Start();
        main->Catalog().Add("formEditing", "", Make<EditingForm>());
        form = static_cast<EditingForm*>(catalog().Form("formEditing"));
        form->Show();
        ASSERT_EQ(main->ActiveForm(), form);
    }

    void Focus(QWidget* control)
    {
        // Events are processed at once so that the focus change has been delivered before a test
        // triggers a menu command.
        control->setFocus();
        ProcessEvents();
    }

    test::ScriptedClipboard clipboard;
    EditingForm* form = nullptr;
};

TEST_F(ClipboardCommands, NumericBoxThroughItsSelectionProperties)
{
    // The maximum goes up first, so that 1234 lies within the range of the box.
    form->number->SetNumMax(99999);
    form->number->SetText(QStringLiteral("1234"));
    Focus(form->number->TextEntry());
    // Positions count from zero: start 1 and length 2 in "1234" select "23". Cut then leaves "14",
    // and Paste at position 1 puts "23" back between the two digits.
    form->number->SetSelStart(1);
    form->number->SetSelLength(2);
    main->menuEditCopy->trigger();
    EXPECT_EQ(clipboard.log, (std::vector<std::string>{"clear", "set 23"}));
    EXPECT_EQ(form->number->Text(), QStringLiteral("1234"));

    main->menuEditCut->trigger();
    EXPECT_EQ(clipboard.text, "23");
    EXPECT_EQ(form->number->Text(), QStringLiteral("14"));

    form->number->SetSelStart(1);
    form->number->SetSelLength(0);
    main->menuEditPaste->trigger();
    EXPECT_EQ(form->number->Text(), QStringLiteral("1234"));

    // A locked box: Cut copies only, Paste does nothing.
    form->number->SetLocked(true);
    form->number->SetSelStart(0);
    form->number->SetSelLength(1);
    // The preset "9" differs from the selected "1", so finding "1" afterwards proves that Cut
    // still copied from the locked box.
    clipboard.text = "9";
    main->menuEditCut->trigger();
    EXPECT_EQ(clipboard.text, "1");
    main->menuEditPaste->trigger();
    EXPECT_EQ(form->number->Text(), QStringLiteral("1234"));
}

TEST_F(ClipboardCommands, LineEditEmptySelectionAndEmptyClipboard)
{
    form->line->setText(QStringLiteral("abc"));
    Focus(form->line);
    form->line->setCursorPosition(1);
    clipboard.text = "old";
    EditCopy(main->ActiveForm());
    EXPECT_EQ(clipboard.text, "") << "an empty selection empties the clipboard";

    // The selection covers "ab", and the copy above has emptied the clipboard. Pasting nothing
    // over it leaves "c" with the cursor at the start, which is why "xy" then lands in front.
    form->line->setSelection(0, 2);
    EditPaste(main->ActiveForm()); // nothing on the clipboard: the selection goes
    EXPECT_EQ(form->line->text(), QStringLiteral("c"));
    clipboard.text = "xy";
    EditPaste(main->ActiveForm());
    EXPECT_EQ(form->line->text(), QStringLiteral("xyc"));
}

TEST_F(ClipboardCommands, RichTextBoxAndNoWindowAreLeftAlone)
{
    form->rich->setPlainText(QStringLiteral("received"));
    // With everything selected, Cut and Copy would have text to take, so an empty log shows that
    // the control was skipped.
    form->rich->selectAll();
    Focus(form->rich);
    clipboard.text = "kept";
    main->menuEditCut->trigger();
    main->menuEditCopy->trigger();
    main->menuEditPaste->trigger();
    EXPECT_EQ(clipboard.text, "kept");
    EXPECT_TRUE(clipboard.log.empty());
    EXPECT_EQ(form->rich->toPlainText(), QStringLiteral("received"));

    ASSERT_TRUE(form->Unload());
    EXPECT_EQ(main->ActiveForm(), nullptr);
    // With no active child, the menu action and the direct call with a null form must both return
    // without touching the clipboard.
    main->menuEditCopy->trigger();
    EditCut(nullptr);
    EXPECT_TRUE(clipboard.log.empty());
}

} // namespace
} // namespace zelt
