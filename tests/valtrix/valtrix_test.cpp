/*
 * Tests the number box itself as its host sees it: properties, keys, focus, painting and
 * validation. A typed key passes KeyDown, the step keys and the key filter before it changes the
 * text; Return and leaving the box then format the text into the kind's range. Property writes ask
 * the host first and notify it afterwards, which the shared fixture records in its site log next
 * to the key and change events. Tests reset those records after preparing a box, since preparation
 * also raises events. The validation tests use real focus changes between widgets on a shown
 * window.
 */
#include "valtrixbox.h"

#include "platform/controlhost/propertyaccess.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zelt {
namespace {

using ValtrixProperties = ValtrixBoxTest;
using ValtrixKeys = ValtrixBoxTest;

TEST_F(ValtrixProperties, ValuesAndLimitsAreShapedByTheKind)
{
    auto frequency = NewBox(RadioFrequency);
    // NumVal of a frequency box is in hertz, while its text is in MHz.
    frequency->SetNumVal(433925000);
    EXPECT_EQ(Shown(*frequency), "433.925000");
    EXPECT_EQ(frequency->NumVal(), 433925000);
    frequency->SetNumVal(100e6);
    EXPECT_EQ(Shown(*frequency), "100.000000");

    auto user = NewBox(UserDecimal);
    user->SetNumMin(7.6);
    // A limit is kept as the kind would write it, so 7.6 becomes the whole number 8.
    EXPECT_EQ(user->NumMin(), 8);
    user->SetNumVal(80);
    // Lowering the maximum below the shown value of 80 reformats the text down to the new limit.
    user->SetNumMax(50);
    EXPECT_EQ(user->NumMax(), 50);
    EXPECT_EQ(Shown(*user), "50");

    // NumVal applies no range of its own; formatting does.
    auto byte = NewBox(DecimalByte);
    byte->SetNumVal(300);
    EXPECT_EQ(Shown(*byte), "300");
    // Return formats the text, which brings 300 down to the byte maximum, and then selects it so
    // that the next key replaces it.
    Press(*byte, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Shown(*byte), "255");
    EXPECT_TRUE(AllSelected(*byte));

    // The Text write formats at once and becomes the default text.
    byte->SetText("1000");
    EXPECT_EQ(Shown(*byte), "255");
    EXPECT_EQ(byte->Settings().Text, "255");
    // Writing the kind the box already has is not skipped: it restores the defaults, including the
    // text "0" in place of the "255" stored above.
    byte->SetNumType(DecimalByte);
    EXPECT_EQ(Shown(*byte), "0");

    // Steps are kept in their step kind: negative stays, ASCII takes none.
    byte->SetNumIncUpDn(-5.4);
    // The step is rounded in the whole-number kind used for steps and keeps its sign.
    EXPECT_EQ(byte->NumIncUpDn(), -5);
    auto ascii = NewBox(ASCII);
    ascii->SetNumIncUpDn(3);
    EXPECT_EQ(ascii->NumIncUpDn(), 0);
}

TEST_F(ValtrixProperties, FixedKindsIgnoreLimitAndLengthWritesSilently)
{
    auto hex = NewBox(HexByte);
    site.log.clear();
    hex->SetNumMax(50);
    hex->SetNumMin(3);
    hex->SetMaxLength(4);
    EXPECT_EQ(hex->NumMax(), 255);
    EXPECT_EQ(hex->NumMin(), 0);
    EXPECT_EQ(hex->MaxLength(), 2);
    EXPECT_TRUE(site.changed.empty());
    hex->TextEntry()->clear();
    // The length limit is still 2, so the third letter is dropped, and the two that fit are raised
    // to capitals.
    Type(*hex, "abc");
    EXPECT_EQ(Shown(*hex), "AB");
}

TEST_F(ValtrixProperties, AKindChangeWritesEachDefaultThroughItsProcedure)
{
    auto box = NewBox(UserDecimal);
    site.log.clear();
    box->SetNumType(RadioFrequency);
    // Permission for NumType is asked first and its change is reported last, so a host that hears
    // of the new kind finds the dependent properties already written. Each of these asks and
    // reports for itself in between. The text is replaced too, but has no entry of its own.
    const std::vector<std::string> expected = {
        "request NumType",
        "request NumFormat", "changed NumFormat", "request NumMin", "changed NumMin",
        "request NumMax", "changed NumMax", "request MaxLength", "changed MaxLength",
        "request NumIncUpDn", "changed NumIncUpDn", "request NumIncPageUpDn", "changed NumIncPageUpDn",
        "request NumIncCtrlUpDn", "changed NumIncCtrlUpDn", "request NumIncCtrlPageUpDn",
        "changed NumIncCtrlPageUpDn", "changed NumType",
    };
    EXPECT_EQ(site.log, expected);
    EXPECT_EQ(Shown(*box), "100.000000");
    EXPECT_EQ(box->NumFormat(), "0.000000");
    EXPECT_EQ(box->NumIncUpDn(), 0.01);
}

TEST_F(ValtrixProperties, ARefusedEditChangesNothingAndNotifiesNothing)
{
    auto box = NewBox(UserDecimal);
    box->SetNumVal(42);
    // This is a copy, so it keeps the old values while the box is written to below.
    const NumberSettings before = box->Settings();
    site.log.clear();
    site.refuseAll = true;
    box->SetNumType(HexLong);
    box->SetText("7");
    box->SetSelText("9");
    box->SetNumFormat("0.00");
    box->SetNumMin(5);
    box->SetNumMax(10);
    box->SetMaxLength(1);
    box->SetNumIncUpDn(2);
    box->SetBackColor(0xFF);
    box->SetLocked(true);
    // This refers to the box's live settings and therefore shows the outcome of the writes above.
    const NumberSettings& after = box->Settings();
    EXPECT_EQ(after.NumType, UserDecimal);
    EXPECT_EQ(Shown(*box), "42");
    EXPECT_EQ(after.Text, before.Text);
    EXPECT_EQ(after.NumFormat, before.NumFormat);
    EXPECT_EQ(after.NumMin, before.NumMin);
    EXPECT_EQ(after.NumMax, before.NumMax);
    EXPECT_EQ(after.MaxLength, before.MaxLength);
    EXPECT_EQ(after.NumIncUpDn, before.NumIncUpDn);
    EXPECT_EQ(box->BackColor(), Valtrix::kSystemWindow);
    EXPECT_FALSE(box->Locked());
    EXPECT_TRUE(site.changed.empty());
    // NumVal neither asks nor notifies.
    site.log.clear();
    // NumVal is a program's way to set the number and works even while the site refuses every
    // edit.
    box->SetNumVal(7);
    EXPECT_EQ(Shown(*box), "7");
    EXPECT_TRUE(site.log.empty());
}

TEST_F(ValtrixProperties, NamedAccessConvertsAsALateBoundCall)
{
    auto box = NewBox(UserDecimal);
    // A number given as text is converted, with blanks around it ignored.
    EXPECT_TRUE(SetPropertyByName(box.get(), "MaxLength", QStringLiteral(" 5 ")));
    EXPECT_EQ(box->MaxLength(), 5);
    EXPECT_FALSE(SetPropertyByName(box.get(), "MaxLength", QStringLiteral("abc")));
    EXPECT_FALSE(SetPropertyByName(box.get(), "MaxLength", QString()));
    // 70000 does not fit the 16-bit property, and the write fails instead of storing a wrapped
    // value.
    EXPECT_FALSE(SetPropertyByName(box.get(), "MaxLength", 70000));
    EXPECT_EQ(box->MaxLength(), 5);
    EXPECT_FALSE(SetPropertyByName(box.get(), "NoSuchProperty", 1));
    EXPECT_TRUE(SetPropertyByName(box.get(), "NumType", QStringLiteral("9")));
    EXPECT_EQ(box->NumType(), RadioFrequency);
    QVariant value;
    EXPECT_TRUE(GetPropertyByName(box.get(), "NumVal", value));
    // The kind change above set the text to "100.000000" MHz, which NumVal reports in hertz.
    EXPECT_EQ(value.toDouble(), 100e6);
}

TEST_F(ValtrixKeys, TypedKeysPassTheFilterAndTheHostsKeyPress)
{
    auto box = NewBox(DecimalByte);
    box->TextEntry()->clear();
    // Clearing the text may itself raise a change, so the counter starts again here.
    changes = 0;
    Type(*box, "7");
    EXPECT_EQ(keyPresses, (std::vector<short>{55}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Shown(*box), "7");
    Type(*box, "a");
    // A refused key still raises KeyPress, with the code 0, and leaves the text and the change
    // count alone.
    EXPECT_EQ(keyPresses.back(), 0);
    EXPECT_EQ(changes, 1);

    // What the host's handler leaves in KeyAscii is what goes in.
    QObject::connect(box.get(), &Valtrix::KeyPress, [](short& ascii) {
        if (ascii == '1') ascii = '2';
    });
    Type(*box, "1");
    // The typed '1' has become a '2' behind the 7.
    EXPECT_EQ(Shown(*box), "72");
    Press(*box, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Shown(*box), "7");
    EXPECT_EQ(keyPresses.back(), 8);

    // A locked box raises the events but takes nothing.
    box->SetLocked(true);
    Type(*box, "5");
    EXPECT_EQ(Shown(*box), "7");
    EXPECT_EQ(keyPresses.back(), '5');
}

TEST_F(ValtrixKeys, PastedTextIsCheckedAndCorrectedTextRaisesTwoChanges)
{
    auto box = NewBox(DecimalInteger);
    box->TextEntry()->clear();
    changes = 0;
    QApplication::clipboard()->setText("12ab");
    // A paste does not pass the key filter, so the text is checked after it has gone in. The first
    // change is "12ab" and the second the corrected "12".
    box->TextEntry()->paste();
    EXPECT_EQ(Shown(*box), "12");
    EXPECT_EQ(changes, 2);
    // Writing the same text again is no change.
    box->SetNumVal(12);
    EXPECT_EQ(changes, 2);
    // Ctrl+V typed in the box is refused like any control code.
    Press(*box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(keyPresses.back(), 0);
    // The clipboard still holds text, so an unchanged box shows that the key event pasted nothing.
    EXPECT_EQ(Shown(*box), "12");
}

TEST_F(ValtrixKeys, TheLengthLimitHoldsTypingButNotAProgramsWrite)
{
    auto box = NewBox(UserDecimal);
    box->SetMaxLength(3);
    box->TextEntry()->clear();
    Type(*box, "12345");
    EXPECT_EQ(Shown(*box), "123");
    // The limit of 3 governs typing; a value written by the program goes in whole.
    box->SetNumVal(98765);
    EXPECT_EQ(Shown(*box), "98765");
    // Placing the caret also drops any selection, so Backspace removes a single character.
    box->TextEntry()->setCursorPosition(5);
    Press(*box, Qt::Key_Backspace, Qt::NoModifier, "\b");
    // Deleting from a text that is over the limit must not cut it to three characters at the same
    // time.
    EXPECT_EQ(Shown(*box), "9876");
}

TEST_F(ValtrixKeys, StepKeysStepSelectAndHandTheHostKeyCodeZero)
{
    auto box = NewBox(DecimalByte);
    box->SetNumVal(5);
    Press(*box, Qt::Key_Up);
    EXPECT_EQ(Shown(*box), "6");
    EXPECT_TRUE(AllSelected(*box));
    // A key used for a step reaches the host as 0, so the host cannot act on it a second time.
    EXPECT_EQ(keyDowns.back(), (std::pair<short, short>{0, 0}));

    // The sign of a step is ignored: Up adds 5 and goes from 6 to 11, and Down takes the 5 off
    // again.
    box->SetNumIncUpDn(-5);
    Press(*box, Qt::Key_Up);
    EXPECT_EQ(Shown(*box), "11");
    Press(*box, Qt::Key_Down);
    EXPECT_EQ(Shown(*box), "6");

    // Shift, Alt and Ctrl+Shift do not step; Ctrl steps by its own size.
    keyDowns.clear();
    Press(*box, Qt::Key_Up, Qt::ShiftModifier);
    Press(*box, Qt::Key_Up, Qt::AltModifier);
    Press(*box, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Shown(*box), "6");
    // The second number is the modifier mask: Shift is 1, Ctrl 2 and Alt 4, so Ctrl with Shift
    // gives 3. The key code stays 38 because the box did not use the key.
    EXPECT_EQ(keyDowns, (std::vector<std::pair<short, short>>{{38, 1}, {38, 4}, {38, 3}}));
    Press(*box, Qt::Key_Up, Qt::ControlModifier); // Ctrl step is 0 for a byte
    EXPECT_EQ(keyDowns.back(), (std::pair<short, short>{38, 2}));

    // A zero step leaves the key unused, so the host sees its real code instead of 0.
    box->SetNumIncUpDn(0);
    Press(*box, Qt::Key_Up);
    EXPECT_EQ(Shown(*box), "6");
    EXPECT_EQ(keyDowns.back().first, 38);
    // The step is put back to 1 so that the lock alone can be what stops the key.
    box->SetNumIncUpDn(1);
    box->SetLocked(true);
    Press(*box, Qt::Key_Up);
    EXPECT_EQ(Shown(*box), "6");
    EXPECT_EQ(keyDowns.back().first, 38);

    auto word = NewBox(DecimalInteger);
    word->SetNumVal(65530);
    // 65530 + 10 passes the maximum and stops at 65535. A further step from the maximum itself
    // wraps round to the minimum, as the next press shows.
    Press(*word, Qt::Key_PageUp);
    EXPECT_EQ(Shown(*word), "65535");
    Press(*word, Qt::Key_PageUp);
    EXPECT_EQ(Shown(*word), "0");
    Press(*word, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Shown(*word), "100");
    // The step here is 1000, and 100 - 1000 stops at the minimum of 0.
    Press(*word, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Shown(*word), "0");
}

TEST_F(ValtrixKeys, KeyPreviewDecidesWhenTheHostSeesKeyDown)
{
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        QWidget window;
        // The box looks for this property on its window, so any widget can stand in for a form
        // with key preview.
        window.setProperty("KeyPreview", preview);
        auto box = NewBox(DecimalByte, &window);
        box->SetNumVal(5);
        QString shownAtKeyDown;
        // The handler notes the text at the moment of the event, which tells whether the step came
        // before or after it.
        QObject::connect(box.get(), &Valtrix::KeyDown, [&](short&, short&) { shownAtKeyDown = Shown(*box); });
        keyDowns.clear();
        Press(*box, Qt::Key_Up);
        ASSERT_EQ(keyDowns.size(), 1u);
        // With preview the host hears of the key before the box acts, and gets 38 and the old
        // text. Without it the step comes first, so the host gets 0 and the new text.
        EXPECT_EQ(keyDowns[0].first, preview ? 38 : 0);
        EXPECT_EQ(shownAtKeyDown, preview ? "5" : "6");
        EXPECT_EQ(Shown(*box), "6");
    }
}

TEST_F(ValtrixKeys, EnterFormatsUnlessLockedAndAlwaysReachesTheHost)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        auto box = NewBox(DecimalByte);
        box->SetNumVal(300);
        box->SetLocked(locked);
        keyDowns.clear();
        keyPresses.clear();
        Press(*box, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(Shown(*box), locked ? "300" : "255");
        // Unlike a step key, Return keeps its code for the host even when the box has used it for
        // formatting.
        EXPECT_EQ(keyDowns, (std::vector<std::pair<short, short>>{{13, 0}}));
        EXPECT_EQ(keyPresses, (std::vector<short>{13}));
    }
}

TEST_F(ValtrixKeys, FocusSelectsAllAndLeavingFormatsBeforeTheHostHears)
{
    auto box = NewBox(DecimalByte);
    box->SetNumVal(300);
    Focus(*box, QEvent::FocusIn);
    EXPECT_TRUE(AllSelected(*box));
    QString seenByHost;
    // The text is read inside the handler because the order matters: a host reading the box on
    // LostFocus must get 255, not the 300 that was there before.
    QObject::connect(box.get(), &Valtrix::LostFocus, [&] { seenByHost = box->Text(); });
    Focus(*box, QEvent::FocusOut);
    EXPECT_EQ(Shown(*box), "255");
    EXPECT_EQ(seenByHost, "255");
}

TEST_F(ValtrixKeys, ADoubleClickIsOneClickAndOneDoubleClick)
{
    auto box = NewBox(DecimalByte);
    box->resize(80, 20);
    int clicks = 0;
    int doubleClicks = 0;
    QObject::connect(box.get(), &Valtrix::Click, [&] { ++clicks; });
    QObject::connect(box.get(), &Valtrix::DblClick, [&] { ++doubleClicks; });
    const QPointF at(5, 5);
    // Qt sends a double-click event in place of the second press, so the sequence has two
    // releases. The second one belongs to the double click and must not count as another click.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // A release event lists the buttons still held down, which is none here.
        QMouseEvent event(type, at, box->TextEntry()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box->TextEntry(), &event);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ValtrixKeys, ClipboardShortcutsReachTheWindowsEditMenu)
{
    QMainWindow window;
    QMenu* edit = window.menuBar()->addMenu("&Edit");
    int pastes = 0;
    QAction* paste = edit->addAction("&Paste", [&] { ++pastes; });
    // A line edit normally claims Ctrl+V for itself before window shortcuts are tried. The box has
    // to let it go, or the menu action would not run.
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    auto box = NewBox(DecimalByte, &window);
    window.setCentralWidget(box.get());
    window.show();
    // Window shortcuts work in the active window only, so it must be active and hold the focus
    // before the key is sent.
    QApplication::setActiveWindow(&window);
    box->TextEntry()->setFocus();
    box->SetNumVal(12);
    QApplication::clipboard()->setText("99");
    // QTest's key click goes through Qt's shortcut handling, which an event sent straight to the
    // widget would bypass.
    QTest::keyClick(box->TextEntry(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pastes, 1);
    // The menu action merely counts, so any change to the text would mean that the box had pasted
    // as well.
    EXPECT_EQ(Shown(*box), "12");
    // The window became the box's owner with setCentralWidget; this returns the box to its
    // unique_ptr so that it has one owner when both go.
    window.takeCentralWidget();
}

// A box destroyed while its text has the focus (its window closing) reports
// nothing more to its host: no change, no lost focus, nothing formatted.
TEST_F(ValtrixProperties, ABoxDestroyedWithTheFocusReportsNothing)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    // A plain pointer is used because the test deletes the box itself while the window lives on.
    auto* box = new Valtrix(&window);
    box->InitProperties();
    box->SetNumType(UserDecimal);
    box->SetNumFormat(QStringLiteral("#,##0.00000000 \\V\\o\\l\\t\\s")); // a long display pattern
    box->SetText(QStringLiteral("12"));
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    int reports = 0;
    QObject::connect(box, &Valtrix::Change, &window, [&] { ++reports; });
    QObject::connect(box, &Valtrix::LostFocus, &window, [&] { ++reports; });
    box->TextEntry()->setText(QStringLiteral("34")); // typed, not yet formatted
    // The setText above raises a change of its own, which must not be counted.
    reports = 0;
    // Deleting the focused widget takes the focus away from it, and that would ordinarily run the
    // formatting and the LostFocus report.
    delete box;
    // Events still waiting in the queue are delivered now, so a late report would be caught too.
    QApplication::processEvents();
    EXPECT_EQ(reports, 0);
    other->setFocus();
}

// The border as painted: the style's frame in three dimensions, a one-line
// border in the text colour when flat, none without a border style.
TEST_F(ValtrixProperties, AppearanceAndBorderStylePaintTheFrame)
{
    struct Row {
        int border;
        int appearance;
        bool styleFrame;
        bool line;
    };
    // The columns are border, appearance, style frame and line. The style's frame needs both the
    // border and the 3D appearance; a border with a flat appearance gives the line, and without a
    // border the appearance makes no difference.
    const Row rows[] = {{1, 1, true, false}, {1, 0, false, true}, {0, 1, false, false}, {0, 0, false, false}};
    for (const Row& row : rows) {
        auto box = NewBox(DecimalByte);
        box->resize(80, 22);
        box->SetBorderStyle(row.border);
        box->SetAppearance(row.appearance);
        EXPECT_EQ(box->Appearance(), row.appearance);
        EXPECT_EQ(box->TextEntry()->hasFrame(), row.styleFrame) << row.border << row.appearance;
        const QImage image = box->grab().toImage();
        const QColor lineColor = box->TextEntry()->palette().color(QPalette::WindowText);
        const QColor back = box->TextEntry()->palette().color(QPalette::Base);
        // The points are the middles of the four sides of an 80 by 22 box, whose last column is 79
        // and last row 21.
        for (const QPoint edge : {QPoint(0, 11), QPoint(79, 11), QPoint(40, 0), QPoint(40, 21)}) {
            const QColor painted = image.pixelColor(edge);
            if (row.line) {
                EXPECT_EQ(painted, lineColor) << row.border << row.appearance;
            } else if (!row.styleFrame) {
                // With neither frame nor line, the background must reach the very edge. The pixels
                // of a style frame depend on the style and are not compared.
                EXPECT_EQ(painted, back) << row.border << row.appearance;
            }
        }
    }

    // A stored flat box is painted flat when it loads.
    PropertyBag bag;
    bag.Append("appearance", QVariant::fromValue<short>(0));
    Valtrix loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Appearance(), Valtrix::Flat);
    EXPECT_FALSE(loaded.TextEntry()->hasFrame());
}

// A box hides its selection while it does not have the focus, and says so.
TEST_F(ValtrixProperties, HideSelectionIsTheBoxsAndHidesTheSelectionWithoutTheFocus)
{
    auto box = NewBox(DecimalInteger);
    EXPECT_TRUE(box->HideSelection());
    EXPECT_TRUE(box->property("HideSelection").toBool());
    box->SetText(QStringLiteral("1234"));
    box->SetSelStart(1);
    box->SetSelLength(2);
    const QPalette unfocused = box->TextEntry()->palette();
    EXPECT_EQ(box->SelText(), QStringLiteral("23")); // kept, only not shown
    // The selection is hidden by colour: its background equals the normal background and its text
    // the normal text, so selected characters look like the rest.
    EXPECT_EQ(unfocused.color(QPalette::Active, QPalette::Highlight), unfocused.color(QPalette::Base));
    EXPECT_EQ(unfocused.color(QPalette::Inactive, QPalette::HighlightedText), unfocused.color(QPalette::Text));
    Focus(*box, QEvent::FocusIn);
    const QPalette focused = box->TextEntry()->palette();
    EXPECT_EQ(focused.color(QPalette::Active, QPalette::Highlight),
              QApplication::palette(box->TextEntry()).color(QPalette::Active, QPalette::Highlight));
    // If the style's highlight equalled the background, the checks above would tell nothing, so
    // the two must differ.
    EXPECT_NE(focused.color(QPalette::Active, QPalette::Highlight), focused.color(QPalette::Base));
}

// Two boxes and a button on one window, the first box with the focus.
class ValtrixValidation : public ValtrixBoxTest {
protected:
    void SetUp() override
    {
        ValtrixBoxTest::SetUp();
        owner = std::make_unique<QWidget>();
        QWidget& window = *owner;
        auto* layout = new QVBoxLayout(&window);
        // The window is the parent and deletes its children, so the unique_ptr has to give the box
        // up.
        first = NewBox(DecimalByte, &window).release();
        second = NewBox(DecimalByte, &window).release();
        button = new QPushButton(QStringLiteral("OK"), &window);
        // An initializer list needs one common type, hence the casts of three different pointers
        // to QWidget.
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(button)})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus(Qt::TabFocusReason);
        // The focus has to settle on the first box before the handlers below are connected, so
        // that the event list starts empty.
        QApplication::processEvents();
        QObject::connect(first, &Valtrix::Validate, &window, [this](bool& cancel) {
            events.push_back("validate " + first->Text().toStdString());
            // A cancel counts once: the flag is cleared here, so the next attempt to leave
            // succeeds unless the test sets it again.
            cancel = cancelNext;
            cancelNext = false;
        });
        QObject::connect(first, &Valtrix::LostFocus, &window, [this] { events.push_back("first lost"); });
        QObject::connect(second, &Valtrix::GotFocus, &window, [this] { events.push_back("second got"); });
        QObject::connect(button, &QPushButton::clicked, &window, [this] { events.push_back("clicked"); });
        // 300 is above the byte maximum, so the text tells whether the box has been left: it stays
        // 300 until leaving formats it to 255.
        first->TextEntry()->setText(QStringLiteral("300")); // typed, not yet formatted
    }

    std::unique_ptr<QWidget> owner; // the window, made once the application is
    Valtrix* first = nullptr;
    Valtrix* second = nullptr;
    QPushButton* button = nullptr;
    bool cancelNext = false;
    std::vector<std::string> events;
};

TEST_F(ValtrixValidation, LeavingRaisesValidateFirstAndACancelKeepsTheFocus)
{
    cancelNext = true;
    second->setFocus(Qt::TabFocusReason);
    // After a cancel neither box may report a focus change, since the focus never moved as far as
    // the host can tell.
    EXPECT_EQ(events, (std::vector<std::string>{"validate 300"}));
    EXPECT_EQ(QApplication::focusWidget(), first->TextEntry());
    EXPECT_EQ(Shown(*first), "300"); // never left, so not formatted

    events.clear();
    second->setFocus(Qt::TabFocusReason);
    // Validate sees the text as typed. Formatting happens after it, once the box is really left,
    // and the next box reports its focus last.
    EXPECT_EQ(events, (std::vector<std::string>{"validate 300", "first lost", "second got"}));
    // The box passes the focus on to its inner line edit, so that is the widget Qt names.
    EXPECT_EQ(QApplication::focusWidget(), second->TextEntry());
    EXPECT_EQ(Shown(*first), "255");
}

TEST_F(ValtrixValidation, AControlThatCausesNoValidationIsReachedWithoutIt)
{
    // It is the control being entered, not the one being left, whose setting decides whether
    // Validate is raised.
    second->SetCausesValidation(false);
    EXPECT_FALSE(second->CausesValidation());
    // If Validate were raised by mistake, this cancel would keep the focus on the first box and
    // the checks below would fail.
    cancelNext = true;
    second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(events, (std::vector<std::string>{"first lost", "second got"}));
    EXPECT_EQ(QApplication::focusWidget(), second->TextEntry());

    // Any other control causes validation unless it says otherwise.
    first->setFocus(Qt::TabFocusReason);
    // A plain Qt widget has no such property of its own, so it is given as a dynamic one and
    // looked up by name.
    button->setProperty("CausesValidation", false);
    events.clear();
    button->setFocus(Qt::TabFocusReason);
    // Validate has still not run, so the cancel flag set above is still waiting and did not hold
    // the focus.
    EXPECT_EQ(events, (std::vector<std::string>{"first lost"}));
}

TEST_F(ValtrixValidation, AClickOnAButtonThatCannotTakeTheFocusDoesNotClickIt)
{
    cancelNext = true;
    const QPoint centre = button->rect().center();
    // The press would first move the focus to the button. When Validate cancels that, the button
    // must not receive the click either, or its action would run on an unchecked value.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(events, (std::vector<std::string>{"validate 300"}));
    EXPECT_EQ(QApplication::focusWidget(), first->TextEntry());
    QApplication::processEvents();

    events.clear();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
    // This time the focus moves before the click is handled, so the button's handler finds a box
    // that has been validated and left.
    EXPECT_EQ(events, (std::vector<std::string>{"validate 300", "first lost", "clicked"}));
}

} // namespace
} // namespace zelt
