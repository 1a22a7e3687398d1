#include "core/profile.h"
#include "shell/childform.h"
#include "shellfixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelt {
namespace {

using test::TempDir;

std::string Read(const std::string& file, const char* section, const char* key)
{
    return ReadProfileString(section, key, "<missing>", file);
}

// A window that logs its activation hooks and can refuse to close.
std::vector<std::string> hookLog;

class LoggingForm : public ChildForm {
public:
    void Form_Activate() override { hookLog.push_back(objectName().toStdString() + " activate"); }
    void Form_Deactivate() override { hookLog.push_back(objectName().toStdString() + " deactivate"); }
    bool refuseClose = false;

protected:
    void Form_QueryUnload(bool& cancel, UnloadMode /*mode*/) override { cancel = refuseClose; }
};

// A window with a text box that takes F2 and the letter "x" before the box
// and logs every key press it previews.
class PreviewForm : public ChildForm {
public:
    PreviewForm()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    bool Form_KeyDown(QKeyEvent* event) override
    {
        previewed.push_back(event->key());
        return event->key() == Qt::Key_F2 || event->key() == Qt::Key_X;
    }
    QLineEdit* edit = nullptr;
    std::vector<int> previewed;
};

class ChildWindows : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        hookLog.clear();
        catalog().Add("formA", "A Window", Make<LoggingForm>());
        catalog().Add("formB", "B Window", Make<LoggingForm>());
        catalog().Add("formKeys", "Keys Window", Make<PreviewForm>());
    }

    LoggingForm& Form(const char* name) { return *static_cast<LoggingForm*>(catalog().Form(name)); }
};

TEST_F(ChildWindows, AWindowOpenedMovedAndClosedWritesOnlyItsOwnSection)
{
    TempDir::WriteFile(settings, "[Link Test Window]\r\nLeft=300\r\nTop=450\r\nBlocks=7\r\n"
                                 "[Port Stats Window]\r\nLeft=15\r\nTop=abc\r\n");
    catalog().RestoreAll(settings);
    ChildForm* linkTest = catalog().Existing("formLinkTst");
    ASSERT_NE(linkTest, nullptr);
    EXPECT_EQ(linkTest->RememberedLeft(), 300);
    EXPECT_EQ(linkTest->RememberedTop(), 450);
    EXPECT_FALSE(linkTest->loaded);
    EXPECT_FALSE(linkTest->isVisible()); // restoring neither loads nor shows
    EXPECT_EQ(catalog().Existing("formComStats")->RememberedTop(), 0); // "abc" keeps the value

    catalog().Open("formLinkTst");
    EXPECT_TRUE(linkTest->loaded);
    EXPECT_TRUE(linkTest->SubWindow()->isVisible());
    EXPECT_EQ(linkTest->Caption(), QStringLiteral("Offline Link Test"));
    EXPECT_EQ(linkTest->SubWindow()->pos(), QPoint(20, 30)); // 300 and 450 twips
    EXPECT_DOUBLE_EQ(linkTest->Left(), 300);

    linkTest->SubWindow()->move(41, 52);
    EXPECT_TRUE(linkTest->SubWindow()->close()); // its close box
    EXPECT_FALSE(linkTest->loaded);
    EXPECT_FALSE(linkTest->SubWindow()->isVisible());
    EXPECT_EQ(linkTest->RememberedLeft(), 615);
    EXPECT_EQ(linkTest->RememberedTop(), 780);

    const std::string before = TempDir::ReadFile(settings);
    catalog().SaveAll(settings);
    EXPECT_EQ(Read(settings, "Link Test Window", "Left"), "615");
    EXPECT_EQ(Read(settings, "Link Test Window", "Top"), "780");
    EXPECT_EQ(Read(settings, "Link Test Window", "Blocks"), "7");
    // Windows not opened during the run leave their sections (or their absence) alone.
    EXPECT_EQ(Read(settings, "Port Stats Window", "Top"), "abc");
    EXPECT_EQ(Read(settings, "Radio Parms Window", "Left"), "<missing>");
    const std::string after = TempDir::ReadFile(settings);
    EXPECT_NE(after.find("[Port Stats Window]\r\nLeft=15\r\nTop=abc\r\n"), std::string::npos) << after;

    // Opened again: back where it was closed.
    catalog().Open("formLinkTst");
    EXPECT_EQ(linkTest->SubWindow()->pos(), QPoint(41, 52));
}

TEST_F(ChildWindows, AWindowRememberedOutsideTheClientAreaOpensWhollyInIt)
{
    TempDir::WriteFile(settings, "[Link Test Window]\nLeft=-565\nTop=-3000\n"
                                 "[Port Stats Window]\nLeft=90000\nTop=90000\n");
    catalog().RestoreAll(settings);
    const QRect area = main->mdiArea->viewport()->rect();
    catalog().Open("formLinkTst");
    EXPECT_EQ(catalog().Existing("formLinkTst")->SubWindow()->pos(), area.topLeft());
    catalog().Open("formComStats");
    EXPECT_EQ(catalog().Existing("formComStats")->SubWindow()->geometry().bottomRight(), area.bottomRight());
}

TEST_F(ChildWindows, MinimizedAtCloseKeepsThePlaceOfBefore)
{
    ChildForm& form = Form("formA");
    form.Show();
    form.SubWindow()->move(10, 20);
    EXPECT_TRUE(form.Unload());
    EXPECT_EQ(form.RememberedLeft(), 150);
    form.Show();
    form.SubWindow()->showMinimized();
    ASSERT_TRUE(form.IsMinimized());
    EXPECT_TRUE(form.Unload());
    EXPECT_EQ(form.RememberedLeft(), 150);
    EXPECT_EQ(form.RememberedTop(), 300);
}

TEST_F(ChildWindows, TerminalsKeepTheirSizeAndTheirTypeFromCreation)
{
    TempDir::WriteFile(settings, "[Primary Hex Window]\nLeft=150\nTop=0\nWidth=7500\nHeight=6300\n");
    catalog().RestoreAll(settings);
    EXPECT_EQ(catalog().Member("PrimaryTextTerminal", "thisFormType").toInt(), 0);
    EXPECT_EQ(catalog().Member("SecondaryTextTerminal", "thisFormType").toInt(), 1);
    EXPECT_EQ(catalog().Member("PrimaryHexTerminal", "thisFormType").toInt(), 4);
    EXPECT_EQ(catalog().Member("SecondaryHexTerminal", "thisFormType").toInt(), 5);

    catalog().Open("PrimaryHexTerminal");
    ChildForm* terminal = catalog().Form("PrimaryHexTerminal");
    // (A terminal is at least 6210 twips high.)
    EXPECT_EQ(terminal->SubWindow()->geometry(), QRect(10, 0, 500, 420));
    terminal->SubWindow()->resize(520, 430);
    terminal->Unload();
    catalog().SaveAll(settings);
    EXPECT_EQ(Read(settings, "Primary Hex Window", "Width"), "7800");
    EXPECT_EQ(Read(settings, "Primary Hex Window", "Height"), "6450");
    EXPECT_EQ(Read(settings, "Primary Text Window", "Width"), "<missing>");
}

TEST_F(ChildWindows, TuneAndTempCompWindowsCountAsOpenedAndWriteTheirSections)
{
    for (const char* name : {"formTune", "formTempComp"}) {
        catalog().Open(name);
        ChildForm* form = catalog().Form(name);
        EXPECT_TRUE(form->SubWindow()->isVisible()) << name;
        EXPECT_TRUE(form->loaded) << name;
        EXPECT_TRUE(form->WasOpened()) << name;
        catalog().Open(name); // shown again: only to the front
        EXPECT_EQ(form->SubWindow(), catalog().Form(name)->SubWindow());
        EXPECT_EQ(main->ActiveForm(), form);
        form->SubWindow()->move(20, 40);
    }
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 2);
    catalog().UnloadAll(UnloadMode::MDIForm);
    catalog().SaveAll(settings);
    EXPECT_EQ(Read(settings, "Tune Test Window", "Left"), "300");
    EXPECT_EQ(Read(settings, "RSSI Temp Comp Window", "Top"), "600");
}

TEST_F(ChildWindows, MembersSetByNameBeforeShowing)
{
    EXPECT_TRUE(catalog().SetMember("formParmsRdWr", "autoStart", true));
    EXPECT_TRUE(catalog().SetMember("formParmsRdWr", "parmsMode", 6));
    EXPECT_TRUE(catalog().SetMember("formSWMode", "currSwMode", 2));
    EXPECT_EQ(catalog().Member("formParmsRdWr", "parmsMode").toInt(), 6);
    EXPECT_TRUE(catalog().Member("formParmsRdWr", "autoStart").toBool());
    EXPECT_EQ(catalog().Member("formSWMode", "currSwMode").toInt(), 2);
    EXPECT_FALSE(catalog().IsLoaded("formParmsRdWr")); // setting members does not load
    // The window's own members keep their types.
    EXPECT_FALSE(catalog().SetMember("formParmsRdWr", "loaded", QVariant::fromValue(QPoint(1, 1))));
    EXPECT_FALSE(catalog().SetMember("formNoSuchWindow", "parmsMode", 1));
    EXPECT_FALSE(catalog().IsLoaded("formNoSuchWindow"));
    catalog().Open("formNoSuchWindow"); // nothing happens
}

TEST_F(ChildWindows, ActivationHooksRunInOrder)
{
    catalog().Open("formA");
    catalog().Open("formB");
    catalog().Open("formA"); // loaded: to the front
    EXPECT_EQ(hookLog, (std::vector<std::string>{"formA activate", "formA deactivate", "formB activate",
                                                 "formB deactivate", "formA activate"}));
    EXPECT_EQ(main->ActiveForm(), &Form("formA"));
    EXPECT_TRUE(Form("formA").IsActiveChild());
    EXPECT_FALSE(Form("formB").IsActiveChild());

    // Called by name, as the port swap calls it on the active child.
    hookLog.clear();
    EXPECT_TRUE(CallByName(main->ActiveForm(), "Form_Activate"));
    EXPECT_EQ(hookLog, std::vector<std::string>{"formA activate"});
    EXPECT_FALSE(CallByName(main->ActiveForm(), "NoSuchProcedure"));
    EXPECT_FALSE(CallByName(nullptr, "Form_Activate"));
    EXPECT_TRUE(catalog().Call("formRadioParms", "Form_Activate"));

    // An unloaded window is not deactivated.
    hookLog.clear();
    Form("formA").Unload();
    EXPECT_FALSE(Form("formA").IsActiveChild());
    for (const std::string& entry : hookLog) EXPECT_NE(entry, "formA deactivate");
}

// As in any MDI program, closing the active child makes the one active before
// it active again (after those waiting for the close have heard of it); a
// child that closes while another is active changes nothing, and neither
// does the end of the program.
TEST_F(ChildWindows, ClosingTheActiveChildActivatesTheOneBefore)
{
    catalog().Add("formC", "C Window", Make<LoggingForm>());
    catalog().Open("formA");
    catalog().Open("formB");
    catalog().Open("formC");
    QObject::connect(&Form("formC"), &ChildForm::FormUnloaded, [] { hookLog.push_back("formC unloaded"); });
    hookLog.clear();
    Form("formC").Unload();
    EXPECT_EQ(hookLog, (std::vector<std::string>{"formC unloaded", "formB activate"}));
    EXPECT_EQ(main->ActiveForm(), &Form("formB"));

    hookLog.clear();
    Form("formA").Unload();
    EXPECT_TRUE(hookLog.empty());
    EXPECT_EQ(main->ActiveForm(), &Form("formB"));

    catalog().Open("formA");
    hookLog.clear();
    EXPECT_TRUE(catalog().UnloadAll(UnloadMode::MDIForm));
    EXPECT_TRUE(hookLog.empty());
    EXPECT_EQ(main->ActiveForm(), nullptr);
}

TEST_F(ChildWindows, AWindowReopenedAloneIsActivatedAgain)
{
    catalog().Open("formA");
    Form("formA").Unload();
    catalog().Open("formA");
    EXPECT_EQ(hookLog, (std::vector<std::string>{"formA activate", "formA activate"}));
    EXPECT_TRUE(Form("formA").IsActiveChild());
}

TEST_F(ChildWindows, ActiveChildStaysWhileAModalBoxIsOpen)
{
    catalog().Open("formA");
    catalog().Open("formB");
    ASSERT_TRUE(Form("formB").IsActiveChild());

    QDialog box(main.get());
    box.setModal(true);
    box.show();
    ProcessEvents();
    ASSERT_TRUE(QApplication::activeModalWidget() == &box);
    EXPECT_TRUE(Form("formB").IsActiveChild());
    EXPECT_FALSE(Form("formA").IsActiveChild());
    EXPECT_EQ(main->ActiveForm(), &Form("formB"));
    box.close();
    ProcessEvents();
    EXPECT_TRUE(Form("formB").IsActiveChild());

    // No child active once the last one closed.
    Form("formA").Unload();
    Form("formB").Unload();
    EXPECT_EQ(main->ActiveForm(), nullptr);
    EXPECT_FALSE(Form("formB").IsActiveChild());
}

// A window that opens another one for itself from its activation, as the
// production test window opens the code switch; the opened one may show a
// modal box while it opens, as a port that cannot take its line settings does.
class BoxOnActivation : public LoggingForm {
public:
    void Form_Activate() override
    {
        LoggingForm::Form_Activate();
        if (!showBox) return;
        QDialog box(MainWindow());
        box.setModal(true);
        QTimer::singleShot(0, &box, &QDialog::accept);
        box.exec();
    }
    bool showBox = false;
};

class OpenerForm : public LoggingForm {
public:
    void Form_Activate() override
    {
        LoggingForm::Form_Activate();
        if (ChildForm* once = std::exchange(opened, nullptr)) once->Show();
    }
    ChildForm* opened = nullptr; // opened at the next activation only
};

class OpenedForAnother : public ChildWindows {
protected:
    void SetUp() override
    {
        ChildWindows::SetUp();
        catalog().Add("formOpener", "Opener Window", Make<OpenerForm>());
        catalog().Add("formOpened", "Opened Window", Make<BoxOnActivation>());
    }
    OpenerForm& Opener() { return *static_cast<OpenerForm*>(catalog().Form("formOpener")); }
    BoxOnActivation& Opened() { return *static_cast<BoxOnActivation*>(catalog().Form("formOpened")); }
};

// The window opened for another is above its opener and active, also when a
// box was shown while it opened; its opener is back in front when it closes.
TEST_F(OpenedForAnother, ComesToTheFrontAboveItsOpenerAndGivesTheFrontBack)
{
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "with a box" : "without a box");
        Opened().showBox = box;
        Opener().opened = &Opened();
        hookLog.clear();
        catalog().Open("formA"); // something open behind them
        catalog().Open("formOpener");
        ProcessEvents();
        ASSERT_TRUE(Opened().loaded);
        // Each window's activation steps ran once.
        EXPECT_EQ(hookLog, (std::vector<std::string>{"formA activate", "formA deactivate", "formOpener activate",
                                                     "formOpener deactivate", "formOpened activate"}));
        EXPECT_TRUE(InFront(Opened()));

        Opened().Unload();
        ProcessEvents();
        EXPECT_TRUE(InFront(Opener()));
        Opener().Unload();
        Form("formA").Unload();
        ProcessEvents();
    }
}

// A window with a few labels whose opening asks for boxes, as a window does
// whose port cannot take its settings; it counts its paintings.
class BoxesWhileOpening : public ChildForm {
public:
    BoxesWhileOpening()
    {
        auto* layout = new QVBoxLayout(this);
        for (const char* text : {"RSSI Level", "0.0 V", "0 dBm"}) {
            auto* label = new QLabel(QString::fromLatin1(text), this);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            labels.push_back(label);
            layout->addWidget(label);
        }
    }
    std::vector<QLabel*> labels;
    int paintings = 0;

protected:
    void Form_Load() override
    {
        ChildForm::Form_Load();
        ShowMessage("Could Not Open Com Port 1", MessageIcon::Exclamation);
    }
    void Form_Activate() override { ShowMessage("Could Not Override Handshaking For Com Port 1"); }
    void paintEvent(QPaintEvent* event) override
    {
        ++paintings;
        ChildForm::paintEvent(event);
    }
};

// What the window looked like as each box came up.
class LookingMessages : public test::RecordingMessageService {
public:
    MessageAnswer Show(const Message& message) override
    {
        if (look) look();
        return RecordingMessageService::Show(message);
    }
    std::function<void()> look;
};

TEST_F(ChildWindows, IsShownLaidOutAndPaintedBeforeTheBoxesOfItsOpening)
{
    LookingMessages boxes;
    catalog().Add("formBoxes", "", Make<BoxesWhileOpening>());
    auto& form = *static_cast<BoxesWhileOpening*>(catalog().Form("formBoxes"));
    struct Look {
        bool visible;
        int paintings;
        std::vector<QRect> labels;
    };
    std::vector<Look> looks;
    boxes.look = [&] {
        Look look{form.isVisible() && form.SubWindow()->isVisible(), form.paintings, {}};
        for (const QLabel* label : form.labels) look.labels.push_back(label->geometry());
        looks.push_back(look);
    };
    form.Show();
    ASSERT_EQ(boxes.Texts(), (std::vector<std::string>{"Could Not Open Com Port 1",
                                                          "Could Not Override Handshaking For Com Port 1"}));
    ProcessEvents();
    ASSERT_EQ(looks.size(), 2u);
    for (const Look& look : looks) {
        EXPECT_TRUE(look.visible);
        EXPECT_GT(look.paintings, 0);
        for (size_t i = 0; i < form.labels.size(); ++i) EXPECT_EQ(look.labels[i], form.labels[i]->geometry()) << i;
    }
}

// A key press as Qt delivers it: to the receiver, then up its parents while
// nobody takes it.
void Press(QWidget* receiver, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(receiver, &press);
}

TEST_F(ChildWindows, KeyPreviewSeesEachPressOnceBeforeTheFocusedControlAndMayConsumeIt)
{
    auto& form = *static_cast<PreviewForm*>(catalog().Form("formKeys"));
    catalog().Open("formKeys");
    form.edit->setFocus();
    ProcessEvents();
    ASSERT_TRUE(form.IsActiveChild());
    ASSERT_EQ(form.focusWidget(), form.edit);

    Press(form.edit, Qt::Key_X, QStringLiteral("x")); // consumed: the box never types it
    Press(form.edit, Qt::Key_B, QStringLiteral("b")); // passed on: the box types it
    Press(form.edit, Qt::Key_F3);                     // the box ignores it and Qt hands it up
    Press(form.edit, Qt::Key_F2);
    EXPECT_EQ(form.edit->text(), QStringLiteral("b"));
    EXPECT_EQ(form.previewed, (std::vector<int>{Qt::Key_X, Qt::Key_B, Qt::Key_F3, Qt::Key_F2}));

    // A press for a control that does not have the focus is on its way up
    // from another control, or none of ours: not previewed.
    form.previewed.clear();
    Press(&form, Qt::Key_F2);
    Press(main.get(), Qt::Key_F2);
    EXPECT_TRUE(form.previewed.empty());
}

TEST_F(ChildWindows, KeyPreviewOnlyWhileTheWindowIsLoadedAndActive)
{
    auto& form = *static_cast<PreviewForm*>(catalog().Form("formKeys"));
    catalog().Open("formKeys");
    form.edit->setFocus();
    catalog().Open("formA"); // another window in front
    ProcessEvents();
    ASSERT_FALSE(form.IsActiveChild());
    Press(form.edit, Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(form.previewed.empty());
    EXPECT_EQ(form.edit->text(), QStringLiteral("x"));

    catalog().Open("formKeys");
    ASSERT_TRUE(form.IsActiveChild());
    Press(form.edit, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(form.previewed, std::vector<int>{Qt::Key_X});

    form.Unload();
    form.previewed.clear();
    Press(form.edit, Qt::Key_X, QStringLiteral("x"));
    EXPECT_TRUE(form.previewed.empty());
}

TEST_F(ChildWindows, RefusedCloseKeepsTheWindowOpen)
{
    LoggingForm& form = Form("formA");
    form.Show();
    form.refuseClose = true;
    EXPECT_FALSE(form.SubWindow()->close());
    EXPECT_FALSE(form.Unload());
    EXPECT_TRUE(form.loaded);
    EXPECT_TRUE(form.SubWindow()->isVisible());
    EXPECT_FALSE(catalog().UnloadAll(UnloadMode::MDIForm));
    form.refuseClose = false;
    EXPECT_TRUE(catalog().UnloadAll(UnloadMode::MDIForm));
    EXPECT_FALSE(form.loaded);
}

TEST_F(ChildWindows, AWindowOfItsOwnShownModallyReturnsWhenItUnloads)
{
    catalog().Open("formA");
    ChildForm* editor = catalog().Form("formRadSpecs");
    ASSERT_FALSE(editor->IsMdiChild());
    bool wasModal = false;
    bool childStayedActive = false;
    QTimer::singleShot(0, editor, [&] {
        wasModal = editor->isModal() && editor->loaded && editor->isVisible();
        childStayedActive = main->ActiveForm() == &Form("formA");
        editor->Unload();
    });
    editor->ShowModal();
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(childStayedActive);
    EXPECT_FALSE(editor->loaded);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), main.get()); // above the main window
}

} // namespace
} // namespace zelt
