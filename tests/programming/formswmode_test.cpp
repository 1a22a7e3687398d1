/*
 * Runs the code switch window against a simulated modem that holds three codes, numbered 1 to 3,
 * with 1 the boot code. Start registers a listener, sets the wanted code and opens the window,
 * which asks for the version at once; Run then alternates modem answers and time-outs until the
 * window closes. From the banner the window learns which code runs. It resets the modem if that is
 * neither the wanted nor the boot code, then starts the wanted one with a "go" command and checks
 * the new banner. Listeners hear the code reached, or 0 after a failure or a cancel.
 */
#include "programming/formswmode.h"

#include "modemfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace zelt {
namespace {

// A window that wants to hear of code switches.
class Listener : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE makes the method callable by name through Qt's meta-object system, so its name
    // and its short parameter are part of the contract with the caller. Q_OBJECT in a source file
    // is also why the .moc is included at the end.
    Q_INVOKABLE void codeSwitchComplete(short codeSwitched)
    {
        // Stored before the callback runs, so a callback that closes the window or deregisters
        // still finds the value recorded.
        heard.push_back(codeSwitched);
        if (onHeard) onHeard();
    }
    std::vector<short> heard;
    std::function<void()> onHeard;
};

// Sent after "RESET!" once the reset wait has run out. Commands are compared whole, so the count
// of 22 matters.
const std::string kHold(22, 'a');

class CodeSwitchTest : public test::ModemWindowTest {
protected:
    // The catalog hands out the window object before it is opened, which lets Start register the
    // listener first.
    formSWMode& Window() { return *qobject_cast<formSWMode*>(catalog().Form("formSWMode")); }

    formSWMode& Start(int wanted)
    {
        // Tests call Start repeatedly, yet the listener hears one call for one switch: registering
        // the same object again adds no second entry.
        Window().RegisterForCodeSwitch(&listener);
        // The wanted code must be in place before Open, since opening already starts the switch.
        catalog().SetMember("formSWMode", "currSwMode", wanted);
        catalog().Open("formSWMode");
        ProcessEvents();
        return Window();
    }

    // Lets the modem answer and the window time out until it closes (or no
    // time-out is running).
    void Run(formSWMode& form)
    {
        // The limit makes a switch that never ends fail the test instead of hanging it.
        for (int ticks = 0; ticks < 20; ++ticks) {
            // Answers come before the tick: they may finish the switch or change the time-out, and
            // a tick first would play a time-out that the modem had beaten.
            line.modem.Flush();
            if (!form.loaded || !form.timerResponse.Enabled()) return;
            form.timerResponse.Tick();
        }
    }

    Listener listener;
};

// One switch and its expected traffic. The commands and rates run in parallel: rates[i] is the
// port's rate when commands[i] was sent, and rateAfter is the rate the port is left with.
struct SwitchCase {
    int running;
    int wanted;
    std::vector<std::string> commands;
    std::vector<int32_t> rates;
    int32_t rateAfter;
};

TEST_F(CodeSwitchTest, EachRunningCodeToEachWantedCode)
{
    // Take running 1, wanted 2: "?" at 9600 gets no answer, "?" at 115200 finds the boot code, "go
    // 6" starts code 2, and "?" at 9600 confirms it. From 2 to 3 the path is longer: the reset
    // goes out at 9600, the "a" characters and "go config" at 115200, and the check is back at
    // 9600.
    const std::vector<SwitchCase> cases = {
        {2, 2, {"?"}, {9600}, 9600},
        {3, 3, {"?"}, {9600}, 9600},
        {1, 1, {"?", "?"}, {9600, 115200}, 115200},
        {1, 2, {"?", "?", "go 6", "?"}, {9600, 115200, 115200, 9600}, 9600},
        {1, 3, {"?", "?", "go config", "?"}, {9600, 115200, 115200, 9600}, 9600},
        {2, 1, {"?", "RESET!", kHold}, {9600, 9600, 115200}, 115200},
        {3, 1, {"?", "RESET!", kHold}, {9600, 9600, 115200}, 115200},
        {2, 3, {"?", "RESET!", kHold, "go config", "?"}, {9600, 9600, 115200, 115200, 9600}, 9600},
        {3, 2, {"?", "RESET!", kHold, "go", "?"}, {9600, 9600, 115200, 115200, 9600}, 9600},
    };
    // The cases share one window and one listener, so a round also shows that the round before
    // left no state behind.
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << ", wanted " << c.wanted);
        line.modem.running = c.running;
        line.modem.commands.clear();
        line.modem.commandRates.clear();
        listener.heard.clear();
        formSWMode& form = Start(c.wanted);
        Run(form);
        EXPECT_EQ(line.modem.commands, c.commands);
        EXPECT_EQ(line.modem.commandRates, c.rates);
        // The "a" characters belong to the reset path: they are expected where the modem runs
        // neither the boot code nor the wanted one.
        EXPECT_EQ(line.wire.find(kHold + "\r\n") != std::string::npos, c.running != 1 && c.wanted != c.running);
        EXPECT_FALSE(form.loaded);
        // The request is used up by the switch, so the wanted code must be set again for the next
        // one.
        EXPECT_EQ(form.currSwMode, 0);
        EXPECT_EQ(listener.heard, std::vector<short>{static_cast<short>(c.wanted)});
        EXPECT_EQ(line.modem.running, c.wanted);
        EXPECT_EQ(PrimaryPort().GetWorkingBaudRate(), c.rateAfter);
        EXPECT_EQ(main->labelVersion->text(), QString::fromStdString(line.modem.banners[static_cast<size_t>(c.wanted)]));
        EXPECT_TRUE(messages.messages.empty());
        line.wire.clear();
    }
}

TEST_F(CodeSwitchTest, SilentModemGetsThreeResendsAtTheOtherRate)
{
    // The first request uses the configured rate and the resends the other one: 115200 if 9600 is
    // configured, otherwise 9600. The 19200 row shows that a third rate also falls back to 9600.
    const std::vector<std::pair<int32_t, std::vector<int32_t>>> cases = {
        {19200, {19200, 9600, 9600, 9600}},
        {9600, {9600, 115200, 115200, 115200}},
        {115200, {115200, 9600, 9600, 9600}},
    };
    line.modem.silent = true;
    for (const auto& [configured, rates] : cases) {
        SCOPED_TRACE(configured);
        PrimaryPort().baudRate = configured;
        line.modem.commands.clear();
        line.modem.commandRates.clear();
        messages.messages.clear();
        listener.heard.clear();
        formSWMode& form = Start(2);
        EXPECT_EQ(form.timerResponse.Interval(), 500);
        // Opening has sent the first "?", so three ticks bring the total to 4; the fourth tick
        // reports and closes without sending.
        for (int i = 0; i < 3; ++i) form.timerResponse.Tick();
        EXPECT_TRUE(messages.messages.empty());
        form.timerResponse.Tick();
        EXPECT_EQ(line.modem.commands, std::vector<std::string>(4, "?"));
        EXPECT_EQ(line.modem.commandRates, rates);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ZELT Not Responding to Version Request!"});
        EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Critical);
        EXPECT_FALSE(form.loaded);
        EXPECT_EQ(listener.heard, std::vector<short>{0});
    }
}

TEST_F(CodeSwitchTest, StartCommandWithoutExactOkIsReported)
{
    // Boot code answering at 9600; "ok" and a stray line are not "OK".
    line.modem.running = 1;
    // At 9600 the first "?" is already understood, which keeps a rate change out of this test.
    line.modem.codeRates[1] = 9600;
    line.modem.AnswerOnce("go 6", {"ok", " > OK2"});
    formSWMode& form = Start(2);
    line.modem.Flush();
    // Neither line counts as the answer, so the window still waits for "OK" with the long time-out
    // of 4000 ms.
    EXPECT_EQ(form.State(), 3);
    EXPECT_EQ(form.timerResponse.Interval(), 4000);
    EXPECT_EQ(form.label1->text(), "Starting the software...");
    // This step has no resend: the first time-out ends the switch.
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Code Not starting...!"});
    EXPECT_EQ(listener.heard, std::vector<short>{0});
    // The banner of this switch stays in the main window's label.
    EXPECT_EQ(main->labelVersion->text(), "Quarvonix ZELT Bootcode (v03)");
}

TEST_F(CodeSwitchTest, OkCountsAfterCleaning)
{
    line.modem.running = 1;
    line.modem.codeRates[1] = 9600;
    // The leading ">" is stripped before the comparison, so this counts as "OK". The scripted
    // answer serves the first "go 6" alone; the second reaches the simulated modem's normal
    // handling and really starts code 2.
    line.modem.AnswerOnce("go 6", {">OK"});
    formSWMode& form = Start(2);
    line.modem.Flush();
    // The modem did not really start: its boot banner brings "go 6" again.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"?", "go 6", "?", "go 6", "?"}));
    EXPECT_FALSE(form.loaded);
    EXPECT_EQ(listener.heard, std::vector<short>{2});
}

TEST_F(CodeSwitchTest, BootBannerAfterResetShortensTheWait)
{
    line.modem.running = 2;
    formSWMode& form = Start(3);
    line.modem.Flush();
    EXPECT_EQ(form.State(), 2);
    EXPECT_EQ(form.label1->text(), "Resetting the Modem...");
    EXPECT_EQ(form.timerResponse.Interval(), 4000);
    // The end of the reset wait sends the "a" characters. After that the window waits for the boot
    // banner with no time limit, so the timer must be off.
    form.timerResponse.Tick();
    EXPECT_FALSE(form.timerResponse.Enabled());
    // An empty answer leaves "go config" without a reply and holds the window in the starting
    // step, where label and interval can be checked.
    line.modem.AnswerOnce("go config", {});
    line.modem.Flush();
    EXPECT_EQ(form.State(), 3);
    EXPECT_EQ(form.label1->text(), "Starting Modem Test and Tune Software...");
    // A boot banner seen after a reset leaves 500 ms for the start, against 4000 ms when the modem
    // was in its boot code from the beginning.
    EXPECT_EQ(form.timerResponse.Interval(), 500);
}

TEST_F(CodeSwitchTest, EscCancelsAndListenersHearZero)
{
    line.modem.running = 2;
    formSWMode& form = Start(1);
    line.modem.Flush();
    line.modem.silent = true; // the boot code never shows up
    form.timerResponse.Tick(); // the "a" characters; now waiting without a time-out
    ASSERT_EQ(form.State(), 2);
    // The keys go where the keyboard sends them: to the focused widget (the
    // window holds only labels).
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Esc together with Shift must not cancel; the plain key below does.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QCoreApplication::sendEvent(focused, &shifted);
    EXPECT_TRUE(form.loaded);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(focused, &esc);
    EXPECT_FALSE(form.loaded);
    EXPECT_EQ(listener.heard, std::vector<short>{0});
    // A failed switch after a good one still reports 0; the listener stays registered.
    formSWMode& again = Start(2);
    // The modem is still silent, so this is the usual three resends and then the failure.
    for (int i = 0; i < 4; ++i) again.timerResponse.Tick();
    EXPECT_EQ(listener.heard, (std::vector<short>{0, 0}));
}

TEST_F(CodeSwitchTest, ListenerClosingFromItsCallbackUnloadsOnce)
{
    Listener second;
    Window().RegisterForCodeSwitch(&second);
    // Registering a second time reports success as well, although the object is entered once.
    EXPECT_TRUE(Window().RegisterForCodeSwitch(&second));
    // The callback runs while the window is telling its listeners: it closes the window and takes
    // itself off the list at that moment. Neither may cause a second unload or a second call, nor
    // keep the other listener from hearing the result.
    second.onHeard = [&] {
        Window().formClose();
        Window().DeRegisterForCodeSwitch(&second);
        EXPECT_FALSE(Window().loaded);
    };
    line.modem.running = 2;
    // Code 2 already runs, so the banner alone completes the switch and leads straight to the
    // callback.
    formSWMode& form = Start(2);
    line.modem.Flush();
    EXPECT_FALSE(form.loaded);
    EXPECT_EQ(second.heard, std::vector<short>{2});
    EXPECT_EQ(listener.heard, std::vector<short>{2});
    // The callback has already removed this object, so there is nothing left to take off and the
    // result is false.
    EXPECT_FALSE(Window().DeRegisterForCodeSwitch(&second));
    EXPECT_TRUE(Window().DeRegisterForCodeSwitch(&listener));
}

} // namespace
} // namespace zelt

#include "formswmode_test.moc"
