// Help Contents (which page F1 opens, the help closed with the program and
// usable again after a cancelled close, links that stay inside the help
// file), the About window and the splash window's clicks.
#include "core/localeinfo.h"
#include "core/settingsfile.h"
#include "shell/formsplash.h"
#include "shell/helpwindow.h"
#include "shell/htmlhelp.h"
#include "shell/programabout.h"
#include "startupfixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace zelt {
namespace {

// A window with two text boxes that carry help context numbers.
class HelpTestWindow : public ChildForm {
public:
    HelpTestWindow()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
    }
    QLineEdit* first;
    QLineEdit* second;
};

// Records whether the About window was still loaded when it showed, and
// whether it was modal; closes at once.
class RadSpecsProbe : public ChildForm {
public:
    RadSpecsProbe() : ChildForm(false) {}
    static inline int showings = 0;
    static inline bool modal = false;
    static inline bool aboutLoaded = false;

protected:
    void Form_Load() override
    {
        ++showings;
        aboutLoaded = MainWindow()->Catalog().Form("formAbout")->loaded;
        ChildForm::Form_Load();
        QTimer::singleShot(0, this, [this] {
            modal = IsShownModal();
            Unload();
        });
    }
};

class HelpAndAbout : public test::StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        std::filesystem::copy_file(ZELT_TEST_HELP_FILE, program + "/zelt.chm");
        RadSpecsProbe::showings = 0;
        Start("/EngineerTest");
    }

    void AddTestWindows(WindowCatalog& catalog) override
    {
        catalog.Add("formVerReqst", "Version Window", Make<HelpTestWindow>());
        catalog.Add("formRadSpecs", "", Make<RadSpecsProbe>());
    }

    // The page name Help Contents shows now.
    QString F1()
    {
        ShowHelpContents(main.get());
        HelpWindow* help = CurrentHelpWindow();
        if (help == nullptr || !help->isVisible()) return {};
        return help->CurrentPage().fileName();
    }

    HelpTestWindow& TestWindow() { return static_cast<HelpTestWindow&>(*catalog().Form("formVerReqst")); }
};

TEST_F(HelpAndAbout, F1OpensTheFocusedControlsTopicElseTheWindowsElseTheContents)
{
    EXPECT_EQ(F1(), QStringLiteral("index.html")); // no child window loaded

    HelpTestWindow& window = TestWindow();
    window.Show();
    window.first->setProperty("HelpContextID", 1050);
    window.second->setProperty("HelpContextID", 0);
    window.setProperty("HelpContextID", 1030);
    struct Row {
        QLineEdit* focus;
        int windowContext;
        const char* page;
    };
    const Row rows[] = {
        {window.first, 1030, "window-portstats.html"},     // the control's own topic
        {window.second, 1030, "window-versionrequest.html"}, // the control has none: the window's
        {window.second, 0, "index.html"},                    // neither has one
        {window.second, 9999, "index.html"},                 // a number the help file lacks
    };
    for (const Row& row : rows) {
        window.setProperty("HelpContextID", row.windowContext);
        row.focus->setFocus();
        EXPECT_EQ(F1(), QString::fromLatin1(row.page)) << row.page << " " << row.windowContext;
    }

    // A window that sets no number of its own has the program's number for it.
    catalog().Open("formMdmTimes");
    EXPECT_EQ(F1(), QStringLiteral("window-modemtiming.html"));
}

// The help window opens on the screen that shows the main window, all of it
// inside that screen's available area, also where its opening size would
// reach past the area's edge.
TEST_F(HelpAndAbout, TheHelpWindowOpensWhollyOnTheMainWindowsScreen)
{
    struct Case {
        QRect available;
        QPoint mainPlace;
    };
    const Case cases[] = {
        {QRect(1280, 0, 1024, 768), QPoint(1650, 250)}, // a second screen, the main window low and right
        {QRect(0, 30, 600, 400), QPoint(0, 30)},        // a screen smaller than the help's opening size
    };
    for (const Case& c : cases) {
        twips.available = c.available;
        main->move(c.mainPlace);
        ProcessEvents();
        ASSERT_EQ(F1(), QStringLiteral("index.html"));
        HelpWindow* help = CurrentHelpWindow();
        const QRect shown = help->frameGeometry();
        EXPECT_TRUE(c.available.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                                 << shown.height();
        EXPECT_GE(help->width(), std::min(640, c.available.width() - 40));
        help->close();
        ProcessEvents();
    }
}

TEST_F(HelpAndAbout, HelpClosesWithTheProgramAndWorksAgainAfterACancelledClose)
{
    EXPECT_EQ(F1(), QStringLiteral("index.html"));
    main->DataModified = true;
    messages.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(Close());
    EXPECT_EQ(CurrentHelpWindow(), nullptr);

    EXPECT_EQ(F1(), QStringLiteral("index.html"));
    CloseHtmlHelp(); // closing twice does no harm
    CloseHtmlHelp();
    EXPECT_EQ(F1(), QStringLiteral("index.html"));

    QPointer<HelpWindow> help = CurrentHelpWindow();
    main->DataModified = false;
    EXPECT_TRUE(Close());
    ProcessEvents();
    EXPECT_TRUE(help.isNull() || !help->isVisible());
}

TEST_F(HelpAndAbout, TheHelpWindowFollowsOnlyLinksInsideTheHelpFile)
{
    ASSERT_EQ(F1(), QStringLiteral("index.html"));
    HelpWindow& help = *CurrentHelpWindow();
    for (const char* link : {"http://example.com/page.html", "file:///etc/passwd", "qrc:/other/index.html",
                             "../../index.html", "missing-page.html"}) {
        emit help.Browser()->anchorClicked(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(help.CurrentPage().fileName(), QStringLiteral("index.html")) << link;
    }
    emit help.Browser()->anchorClicked(QUrl(QStringLiteral("window-about.html")));
    EXPECT_EQ(help.CurrentPage().fileName(), QStringLiteral("window-about.html"));
}

TEST_F(HelpAndAbout, F1InAnOpenMenuShowsThatMenusTopic)
{
    struct Row {
        QMenu* open; // opened from the menu bar, or from the menu before it
        QMenu* sub;
        const char* page;
    };
    const Row rows[] = {
        {main->menuFile, nullptr, "menu-file.html"},
        {main->menuHelp, nullptr, "menu-help.html"}, // not Help Contents' own shortcut
        {main->menuUtils, main->menuUtilsText, "menu-utilities.html"},
    };
    TestWindow().Show(); // a window with a topic of its own is active behind the menus
    TestWindow().setProperty("HelpContextID", 1030);
    for (const Row& row : rows) {
        row.open->popup(QPoint(0, 0));
        if (row.sub != nullptr) row.sub->popup(QPoint(20, 20));
        ProcessEvents();
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_EQ(popup, row.sub != nullptr ? row.sub : row.open) << row.page;
        QTest::keyClick(popup, Qt::Key_F1);
        ProcessEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << row.page;
        HelpWindow* help = CurrentHelpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->CurrentPage().fileName(), QString::fromLatin1(row.page));
    }
    // With the menus closed, F1 is Help Contents again.
    EXPECT_EQ(F1(), QStringLiteral("window-versionrequest.html"));
}

TEST_F(HelpAndAbout, AboutShowsTheVersionUnderAnyLocaleAndClosesWithEnterOrEsc)
{
    const VersionInfo version{"ZELT", "ZELT Programmer", "70-4500-0", "Maker", "Notice", 3, 1, 0};
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetLocaleSeparators(",", "-");
    program::formAbout about(version);
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool checked = false;
        QTimer::singleShot(0, &about, [&] {
            EXPECT_TRUE(about.loaded);
            EXPECT_EQ(about.windowTitle(), QStringLiteral("About ZELT"));
            EXPECT_EQ(about.labelTitle->text(), QStringLiteral("ZELT Programmer"));
            EXPECT_EQ(about.labelRevision->text(), QStringLiteral("Revision 3.01.00"));
            EXPECT_EQ(about.labelPartNumber->text(), QString::fromStdString(PartNumberText));
            EXPECT_EQ(about.labelCopyright->text(), QStringLiteral("Notice"));
            EXPECT_EQ(about.labelCompanyName->text(), QStringLiteral("Maker"));
            const auto* picture = about.findChild<QLabel*>(QStringLiteral("imagePicture"));
            EXPECT_TRUE(picture != nullptr && !picture->pixmap().isNull());
            checked = true;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(about.buttonOk, &press);
        });
        about.ShowModal(); // returns when the key has closed it
        EXPECT_TRUE(checked);
        EXPECT_FALSE(about.loaded);
    }
    QLocale::setDefault(QLocale::c());
    SetLocaleSeparators(".", "-");
}

TEST_F(HelpAndAbout, TheHiddenCombinationOfTheSettingsFileOpensTheRadioFrequenciesEditor)
{
    struct Row {
        const char* setting; // nullptr: not in the settings file
        QKeyCombination pressed;
        bool opens;
    };
    const Row rows[] = {
        {nullptr, Qt::CTRL | Qt::SHIFT | Qt::Key_R, true},
        {nullptr, Qt::CTRL | Qt::Key_R, false},
        {nullptr, Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_R, false},
        {"Alt+F9", Qt::ALT | Qt::Key_F9, true},
        {"Alt+F9", Qt::CTRL | Qt::SHIFT | Qt::Key_R, false},
        {"", Qt::CTRL | Qt::SHIFT | Qt::Key_R, false},
    };
    for (const Row& row : rows) {
        if (row.setting != nullptr) {
            ASSERT_TRUE(WriteIniValue(GetIniFileName(), program::kAboutSection, program::kRadSpecsKeyName,
                                      row.setting));
        }
        RadSpecsProbe::showings = 0;
        ChildForm& about = *catalog().Form("formAbout");
        bool stillOpen = false;
        QTimer::singleShot(0, &about, [&] {
            QKeyEvent press(QEvent::KeyPress, row.pressed.key(), row.pressed.keyboardModifiers());
            QCoreApplication::sendEvent(static_cast<program::formAbout&>(about).buttonOk, &press);
            stillOpen = about.loaded;
            about.Unload();
        });
        about.ShowModal();
        const std::string label = row.setting != nullptr ? row.setting : "(default)";
        EXPECT_EQ(RadSpecsProbe::showings, row.opens ? 1 : 0) << label;
        EXPECT_TRUE(stillOpen) << label;
        if (row.opens) {
            EXPECT_TRUE(RadSpecsProbe::modal);
            EXPECT_TRUE(RadSpecsProbe::aboutLoaded);
        }
    }
}

TEST(Splash, AClickOnALabelClosesItAsOnTheWindow)
{
    test::WidgetApplication();
    formSplash splash;
    const auto* picture = splash.findChild<QLabel*>(QStringLiteral("imagePicture"));
    ASSERT_TRUE(picture != nullptr && !picture->pixmap().isNull());
    for (QWidget* target : {static_cast<QWidget*>(splash.labelRevision), static_cast<QWidget*>(&splash)}) {
        QTimer::singleShot(0, &splash, [&] {
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &click);
        });
        splash.ShowModal();
        EXPECT_FALSE(splash.loaded);
    }
}

} // namespace
} // namespace zelt
