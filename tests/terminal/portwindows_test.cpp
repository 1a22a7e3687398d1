// The port statistics and port signal test windows on the fake comm controls
// of a null-modem line: what the statistics show of both ports, and how the
// signal test drives the lines by box, pulse and continuous toggling.
#include "terminal/formcomstats.h"
#include "terminal/formporttest.h"

#include "comm/classcomm.h"
#include "comm/commcontrol.h"
#include "core/appmodes.h"
#include "core/randomsource.h"
#include "platform/sharedtick.h"
#include "support/twoportfixture.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

// Drives the statistics window and the signal test window through their own controls and timers,
// then compares what they show with the state of the ports and the two fake line ends. The fixture
// opens a window by its catalog name and hands it back typed; the tests then call its ticks
// directly, so in nearly every test time moves only when a test says so. Bytes take three steps to
// reach a label: SendString puts them on one end, Pump carries them across, and the window's next
// tick reads the port's counters. Where a test opens the same window repeatedly, it closes it in
// between, so that the load step runs afresh with the changed settings.
template <typename Form>
class PortWindow : public test::TwoPortWindowTest {
protected:
    void TearDown() override
    {
        // The mode is a global that outlives the test, so a value set by one test would leak into
        // the next. It goes back before the base class takes down the windows and ports.
        EngineerMode = engineer;
        test::TwoPortWindowTest::TearDown();
    }
    Form& Open(const char* name)
    {
        // Open by name returns nothing used here, so the window is looked up again with Existing
        // once its pending events have run. The cast gives null when the name belongs to a window
        // of another class.
        catalog().Open(name);
        ProcessEvents();
        auto* form = qobject_cast<Form*>(catalog().Existing(name));
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(form->loaded);
        return *form;
    }
    // Read when the fixture object is built, which is before SetUp and the test body, so it holds
    // the mode from before the test changed anything.
    bool engineer = EngineerMode;
};

// --- port statistics ---

using ComStats = PortWindow<formComStats>;

// Keeps the order of the list, so one comparison with an expected vector covers a whole column of
// labels and a failure prints all its values together.
std::vector<std::string> Texts(std::initializer_list<QLabel*> labels)
{
    std::vector<std::string> texts;
    for (QLabel* label : labels) texts.push_back(label->text().toStdString());
    return texts;
}

std::vector<bool> States(std::initializer_list<QCheckBox*> boxes)
{
    std::vector<bool> states;
    for (QCheckBox* box : boxes) states.push_back(box->isChecked());
    return states;
}

TEST_F(ComStats, OpenPortShowsLiveValuesAndClosedPortShowsZeroDisabled)
{
    // The line levels are set before the port opens, and the traffic is complete before the window
    // exists: 5 bytes out, 3 in, one framing error. The window must therefore take its figures
    // from the port, not count from its own opening.
    line.primaryEnd.cts = true;
    line.primaryEnd.dcd = true;
    ASSERT_TRUE(PrimaryPort().OpenCommPort());
    PrimaryPort().SetDtrSignal(true);
    PrimaryPort().SendString("HELLO", 1);
    line.primaryEnd.Receive("abc");
    line.primaryEnd.RaiseEvent(kCommEventFrame);

    formComStats& form = Open("formComStats");
    EXPECT_EQ(form.Caption(), "Port Statistics");
    form.timerPolling_Timer();
    EXPECT_EQ(form.framePrimaryPort->title(), "Primary Port - Com1");
    EXPECT_EQ(form.frameSecondaryPort->title(), "Secondary Port - Com2");
    EXPECT_TRUE(form.framePrimaryPort->isEnabled());
    EXPECT_EQ(Texts({form.labelPrimaryBaudRate, form.labelPrimaryBytesTxed, form.labelPrimaryBytesRxed,
                     form.labelPrimaryFramingErrors, form.labelPrimaryDribbleBytes}),
              (std::vector<std::string>{"9600", "5", "3", "1", "0"}));
    // The order is RTS, DTR, CTS, DSR, DCD. DTR was raised through the port, CTS and DCD on the
    // fake end; RTS and DSR were left alone and stay off.
    EXPECT_EQ(States({form.checkRtsPrimary, form.checkDtrPrimary, form.checkCtsPrimary, form.checkDsrPrimary,
                      form.checkDcdPrimary}),
              (std::vector<bool>{false, true, true, false, true}));

    EXPECT_FALSE(form.frameSecondaryPort->isEnabled());
    EXPECT_EQ(Texts({form.labelSecondaryBaudRate, form.labelSecondaryBytesTxed, form.labelSecondaryBytesRxed,
                     form.labelSecondaryFramingErrors, form.labelSecondaryDribbleBytes}),
              (std::vector<std::string>(5, "0")));
    EXPECT_EQ(States({form.checkRtsSecondary, form.checkDtrSecondary, form.checkCtsSecondary, form.checkDsrSecondary,
                      form.checkDcdSecondary}),
              std::vector<bool>(5, false));

    // The secondary frame comes to life on the first tick after its port opens,
    // and counts what crosses the line.
    ASSERT_TRUE(SecondaryPort().OpenCommPort());
    // HELLO was sent while the secondary port was still closed and has waited on the line since.
    // This pump delivers it, hence 5 bytes received.
    line.Pump();
    form.timerPolling_Timer();
    EXPECT_TRUE(form.frameSecondaryPort->isEnabled());
    EXPECT_EQ(form.labelSecondaryBytesRxed->text(), "5");
    SecondaryPort().SendString("0123456789", 1);
    line.Pump();
    form.timerPolling_Timer();
    EXPECT_EQ(form.labelSecondaryBytesTxed->text(), "10");
    // The 3 bytes received at the start plus the 10 that just crossed.
    EXPECT_EQ(form.labelPrimaryBytesRxed->text(), "13");

    // A renumbered port shows its number at the next tick.
    PrimaryPort().portNumber = 7;
    form.timerPolling_Timer();
    EXPECT_EQ(form.framePrimaryPort->title(), "Primary Port - Com7");

    // The port closes: its frame goes back to zeros.
    PrimaryPort().CloseCommPort();
    form.timerPolling_Timer();
    EXPECT_FALSE(form.framePrimaryPort->isEnabled());
    EXPECT_EQ(form.labelPrimaryBytesTxed->text(), "0");
    EXPECT_FALSE(form.checkCtsPrimary->isChecked());
}

// The refresh runs in the wake of the ports' 50 ms polling, not on a timer of
// its own, and stops with the window.
TEST_F(ComStats, RefreshesInTheWakeOfThePortPolling)
{
    FormTimer::SetTicksByHandOnly(false); // the window's timer joins the wake
    ASSERT_TRUE(PrimaryPort().OpenCommPort());
    formComStats& form = Open("formComStats");
    PrimaryPort().SendString("HELLO", 1);
    // Fires the shared 50 ms tick by hand, with no waiting and no direct call to the window's
    // handler: the label can change only if the window's timer hangs on that tick.
    SharedTick::Fire(50);
    EXPECT_EQ(form.labelPrimaryBytesTxed->text(), "5");
    form.buttonClose->click();
    EXPECT_FALSE(form.timerPolling.Running());
}

TEST_F(ComStats, IndicatorsShowTheLineWhateverClicksThem)
{
    line.primaryEnd.cts = true;
    ASSERT_TRUE(PrimaryPort().OpenCommPort());
    formComStats& form = Open("formComStats");
    form.timerPolling_Timer();
    // The box has to be on first, or the click below would not be an attempt to switch it off.
    ASSERT_TRUE(form.checkCtsPrimary->isChecked());
    form.checkCtsPrimary->click(); // on stays on
    EXPECT_TRUE(form.checkCtsPrimary->isChecked());
    form.checkDsrPrimary->click(); // off stays off
    EXPECT_FALSE(form.checkDsrPrimary->isChecked());
    form.checkRtsPrimary->setChecked(true); // also from code; the line is untouched
    EXPECT_FALSE(form.checkRtsPrimary->isChecked());
    EXPECT_FALSE(line.primaryEnd.rts);
}

TEST_F(ComStats, ClearZeroesThatPortsCountersAtOnce)
{
    ASSERT_TRUE(PrimaryPort().OpenCommPort());
    ASSERT_TRUE(SecondaryPort().OpenCommPort());
    // The same 5 bytes count as sent on the primary port and, after the pump, as received on the
    // secondary one. Clearing one side can then be told apart from clearing both.
    PrimaryPort().SendString("HELLO", 1);
    line.Pump();
    formComStats& form = Open("formComStats");
    form.timerPolling_Timer();
    ASSERT_EQ(form.labelPrimaryBytesTxed->text(), "5");

    form.buttonClearPrimary->click();
    EXPECT_EQ(form.labelPrimaryBytesTxed->text(), "0"); // before any tick
    EXPECT_EQ(PrimaryPort().GetTxBytes(), 0);
    // Only the counters are cleared; the baud rate is a setting and stays.
    EXPECT_EQ(form.labelPrimaryBaudRate->text(), "9600");
    EXPECT_EQ(form.labelSecondaryBytesRxed->text(), "5"); // the other port keeps its counts
    EXPECT_EQ(SecondaryPort().GetRxBytes(), 5);
}

TEST_F(ComStats, DribbleRowsShowOnlyInEngineerMode)
{
    for (bool mode : {false, true}) {
        // Set before the window opens. Closing at the end of each round makes the second round
        // load the window again under the other mode.
        EngineerMode = mode;
        formComStats& form = Open("formComStats");
        for (QLabel* label : {form.labelPrimaryDribbleBytes, form.labelPrimaryDribbleBytesDescription,
                              form.labelSecondaryDribbleBytes, form.labelSecondaryDribbleBytesDescription})
            EXPECT_EQ(label->isVisible(), mode) << label->objectName().toStdString();
        form.buttonClose->click();
        EXPECT_FALSE(form.loaded);
        EXPECT_FALSE(form.timerPolling.Enabled());
    }
}

// --- port signal test ---

using PortTest = PortWindow<formPortTest>;

// Answers one value over and over.
class FixedRandom : public RandomSource {
public:
    // Used as a fraction of the plot's width and height: 0.5 puts a point in the middle, 0.25 a
    // quarter of the way in from the left and top.
    double value = 0.5;
    double Next() override { return value; }
};

// Several modes share the first item (0, 1 and 9), and mode 8 has no item, so the list shows no
// selection. Only the primary port's mode changes, so the secondary list stays on its first item
// throughout.
TEST_F(PortTest, LoadSelectsTheConfiguredModesAndKeepsBothPortsOpen)
{
    // Configured mode -> the selected item (-1: none).
    const std::vector<std::pair<int32_t, int>> table = {{0, 0}, {1, 0}, {3, 1}, {4, 2}, {7, 3}, {8, -1}, {9, 0}};
    for (const auto& [mode, index] : table) {
        PrimaryPort().txModeValue = mode;
        formPortTest& form = Open("formPortTest");
        EXPECT_EQ(form.comboPrimaryTxMode->currentIndex(), index) << mode;
        EXPECT_EQ(form.comboSecondaryTxMode->currentIndex(), 0);
        EXPECT_TRUE(PrimaryPort().GetCommPortOpen());
        EXPECT_TRUE(SecondaryPort().GetCommPortOpen());
        for (QCheckBox* box : {form.checkPrimaryRTS, form.checkPrimaryDTR, form.checkSecondaryRTS, form.checkSecondaryDTR})
            EXPECT_FALSE(box->isChecked());
        // Opening the window also opens the ports, but must not raise a line by itself: the boxes
        // start clear and the lines agree with them.
        EXPECT_FALSE(line.primaryEnd.rts);
        EXPECT_FALSE(line.primaryEnd.dtr);
        form.Unload();
        EXPECT_FALSE(PrimaryPort().GetCommPortOpen()); // no subscriber left
        EXPECT_FALSE(SecondaryPort().GetCommPortOpen());
    }
}

TEST_F(PortTest, FlowControlModeKeepsRtsUntilTheBoxIsClicked)
{
    formPortTest& form = Open("formPortTest");
    // Item 2 is the one that mode 4 selects on load. Choosing it raises RTS directly, without
    // going through the box, so line and box disagree until the next click.
    form.comboPrimaryTxMode->setCurrentIndex(2); // "Flow Control HS"
    EXPECT_TRUE(line.primaryEnd.rts);
    EXPECT_FALSE(form.checkPrimaryRTS->isChecked());
    EXPECT_EQ(line.primaryEnd.handshaking, kHandshakeRtsCts);

    // A click on one box writes the state of the others too. The RTS box is still clear, so
    // clicking DTR drops the RTS line that the mode had raised.
    form.checkPrimaryDTR->click(); // applies every box, RTS forced
    EXPECT_TRUE(line.primaryEnd.dtr);
    EXPECT_FALSE(line.primaryEnd.rts);
    form.checkSecondaryRTS->click();
    EXPECT_TRUE(line.secondaryEnd.rts);
    form.checkSecondaryRTS->click();
    EXPECT_FALSE(line.secondaryEnd.rts);
}

TEST_F(PortTest, PulseInvertsTheLineUntilItsTimerEnds)
{
    formPortTest& form = Open("formPortTest");
    // Puts this line high beforehand, so that the cases below cover both directions: DTR pulses
    // from low to high, RTS from high to low.
    form.checkSecondaryRTS->click();
    ASSERT_TRUE(line.secondaryEnd.rts);

    struct Case {
        QPushButton* button;
        formPortTest::Signal signal;
        // A reference to the fake end's level, so each check reads the line as it is at that
        // moment; `before` is the fixed level it must return to.
        bool& level;
        bool before;
    };
    for (const Case& c : {Case{form.buttonTogglePrimaryDTR, formPortTest::PrimaryDtr, line.primaryEnd.dtr, false},
                          Case{form.buttonToggleSecondaryRTS, formPortTest::SecondaryRts, line.secondaryEnd.rts, true}}) {
        c.button->click();
        EXPECT_EQ(c.level, !c.before);
        EXPECT_EQ(form.PulseTimer(c.signal).Interval(), 250);
        c.button->click(); // during the pulse: no second pulse
        EXPECT_EQ(c.level, !c.before);
        // Ends the pulse by hand. One tick restores the level and also switches the timer off, so
        // the pulse does not repeat.
        form.PulseTimer(c.signal).Tick();
        EXPECT_EQ(c.level, c.before);
        EXPECT_FALSE(form.PulseTimer(c.signal).Enabled());
    }
    EXPECT_FALSE(form.checkPrimaryDTR->isChecked()); // boxes unchanged
    EXPECT_TRUE(form.checkSecondaryRTS->isChecked());

    // A pulse under way when the window closes puts its line back.
    form.textToggleTime->SetText(QStringLiteral("1.5"));
    // The toggle time is entered in seconds: 1.5 gives a timer interval of 1500 ms.
    form.buttonTogglePrimaryRTS->click();
    EXPECT_EQ(form.PulseTimer(formPortTest::PrimaryRts).Interval(), 1500);
    EXPECT_TRUE(line.primaryEnd.rts);
    // Unload ends the pulse early without a tick. The window object itself outlives this, which is
    // why its timer can still be read below.
    form.Unload();
    EXPECT_FALSE(form.PulseTimer(formPortTest::PrimaryRts).Enabled());
    EXPECT_FALSE(line.primaryEnd.rts);
}

TEST_F(PortTest, ContinuousTogglingStartsAndStopsFromBoxOrButton)
{
    formPortTest& form = Open("formPortTest");
    form.checkContinuousToggling->click();
    FormTimer& rtsTimer = form.timerTogglePrimaryRTS;

    // Box and button must act alike: the first click on either checks the box and starts the
    // timer, the second clears the box and stops it. The second round also shows that the first
    // left nothing running.
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*>{form.checkPrimaryRTS, form.buttonTogglePrimaryRTS}) {
        control->click();
        EXPECT_TRUE(form.checkPrimaryRTS->isChecked());
        EXPECT_TRUE(rtsTimer.Enabled());
        EXPECT_EQ(rtsTimer.Interval(), 250);
        // Taken from the level before the tick, so the test does not depend on whether starting
        // raises the line. The first tick must flip it and the second flip it back.
        const bool first = !line.primaryEnd.rts;
        rtsTimer.Tick();
        EXPECT_EQ(line.primaryEnd.rts, first);
        rtsTimer.Tick();
        EXPECT_EQ(line.primaryEnd.rts, !first);

        control->click();
        EXPECT_FALSE(form.checkPrimaryRTS->isChecked());
        EXPECT_FALSE(rtsTimer.Enabled());
        EXPECT_FALSE(line.primaryEnd.rts);
    }
}

TEST_F(PortTest, ClearingContinuousTogglingStopsOnlyTheTogglingSignals)
{
    formPortTest& form = Open("formPortTest");
    // Clicked before continuous toggling is on, so it sets a steady level and starts no timer. The
    // order matters: after the next click the same box would start toggling.
    form.checkSecondaryRTS->click(); // set, not toggling
    form.checkContinuousToggling->click();
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             form.buttonTogglePrimaryDTR, form.buttonTogglePrimaryRTS, form.checkSecondaryDTR})
        button->click();
    form.timerTogglePrimaryDTR.Tick();
    form.timerToggleSecondaryDTR.Tick();
    // At least one toggling line must be high here, or the checks for low lines below would pass
    // without anything having been stopped.
    ASSERT_TRUE(line.primaryEnd.dtr || line.secondaryEnd.dtr);

    // Switches the option off: the three toggling signals lose their timer, their check mark and
    // their level, while secondary RTS keeps its box and its high line.
    form.checkContinuousToggling->click();
    for (FormTimer* timer : {&form.timerTogglePrimaryDTR, &form.timerTogglePrimaryRTS, &form.timerToggleSecondaryDTR,
                             &form.timerToggleSecondaryRTS})
        EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(States({form.checkPrimaryDTR, form.checkPrimaryRTS, form.checkSecondaryDTR, form.checkSecondaryRTS}),
              (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(line.primaryEnd.dtr);
    EXPECT_FALSE(line.primaryEnd.rts);
    EXPECT_FALSE(line.secondaryEnd.dtr);
    EXPECT_TRUE(line.secondaryEnd.rts);
}

TEST_F(PortTest, EveryToggleTickStepsTheSharedBar)
{
    formPortTest& form = Open("formPortTest");
    form.checkContinuousToggling->click();
    form.checkPrimaryDTR->click();
    form.checkSecondaryRTS->click();
    // Even steps tick secondary RTS and odd ones primary DTR, 50 ticks each. The bar reads 99 only
    // if both timers advance the same count. Tick 101 then shows 100 and tick 102 wraps to 0, so a
    // full round is 101 ticks.
    for (int i = 0; i < 100; ++i) (i % 2 ? form.timerTogglePrimaryDTR : form.timerToggleSecondaryRTS).Tick();
    EXPECT_EQ(form.panelTest->value(), 99);
    form.timerTogglePrimaryDTR.Tick();
    EXPECT_EQ(form.panelTest->value(), 100);
    form.timerTogglePrimaryDTR.Tick();
    EXPECT_EQ(form.panelTest->value(), 0);
}

TEST_F(PortTest, TestPlotsOnATimerAndStopsWhenTheWindowCloses)
{
    FixedRandom random;
    // Makes the plotted position predictable, so a single known pixel can be checked for its
    // colour.
    SetRandomSource(&random);
    formPortTest& form = Open("formPortTest");
    form.buttonTest->click();
    EXPECT_TRUE(form.Drawing());
    EXPECT_EQ(form.ColourIndex(), 1);
    form.DrawTimer().Tick();
    const QImage& plot = form.Plot();
    ASSERT_FALSE(plot.isNull());
    EXPECT_EQ(plot.pixelColor(plot.width() / 2, plot.height() / 2), QColor(0x000080)); // blue

    form.buttonTest->click(); // changes the colour only
    EXPECT_EQ(form.ColourIndex(), 2);
    // Moves the next point away from the first one, so the green pixel read below can come only
    // from this tick.
    random.value = 0.25;
    form.DrawTimer().Tick();
    EXPECT_EQ(form.Plot().pixelColor(form.Plot().width() / 4, form.Plot().height() / 4), QColor(0x008000));
    // The index stands at 2, so 13 more clicks bring it to 15. The click after that wraps it to 0,
    // which makes 16 colours in the round.
    for (int i = 0; i < 13; ++i) form.buttonTest->click();
    EXPECT_EQ(form.ColourIndex(), 15);
    form.buttonTest->click();
    EXPECT_EQ(form.ColourIndex(), 0);

    form.Unload();
    EXPECT_FALSE(form.DrawTimer().Enabled());
    form.DrawTimer().Tick(); // a tick already on its way does nothing
    // Open again: a new drawing starts with the next click.
    formPortTest& again = Open("formPortTest");
    // The drawing state does not survive closing the window; it takes a fresh click to start the
    // timer again.
    EXPECT_FALSE(again.Drawing());
    again.buttonTest->click();
    EXPECT_TRUE(again.DrawTimer().Enabled());
    // The program ends while it draws.
    main.reset();
    // The source is a local of this test, so the pointer to it is cleared before it goes out of
    // scope, and only after the main window has been destroyed with the drawing still under way.
    SetRandomSource(nullptr);
}

} // namespace
} // namespace zelt
