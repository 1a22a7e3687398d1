// The places that tell a result and then ask a question, from a timer's tick
// or a port's event, with the program's own boxes: the result comes on screen
// first, the question after it has been answered, and never two boxes at once.
#include "core/appmodes.h"
#include "model/startup.h"
#include "model/transceiverrecord.h"
#include "modemfixture.h"
#include "production/formprogrssi.h"
#include "programming/formparmsgetcurrent.h"
#include "programming/formswmode.h"
#include "programming/formzmodem.h"
#include "support/programboxes.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zelt {
namespace {

// Declared ahead because Place's run takes the fixture by reference, while the fixture itself is
// parameterised on Place.
class ResultThenQuestion;

// A place: what brings it about, the answers to its questions, and the last
// boxes it shows, in the order they come on screen.
struct Place {
    const char* name;
    std::function<void(ResultThenQuestion&, test::ProgramBoxes&)> run;
    // Keyed by the exact text of the question; the test hands the map to the boxes before anything
    // runs.
    std::map<std::string, std::string> answers;
    // Only the end of the list of shown boxes is compared with this, so boxes that came earlier
    // may be left out.
    std::vector<std::string> tail;
};

// GoogleTest finds this by argument lookup and prints the name for a failing parameter instead of
// the bytes of the struct.
void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class ResultThenQuestion : public test::ModemWindowTest, public ::testing::WithParamInterface<Place> {
public:
    void SetUp() override
    {
        // Set before the base SetUp opens anything, so a tick happens only where a test calls Tick
        // and the box order does not depend on real time.
        FormTimer::SetTicksByHandOnly(true);
        ModemWindowTest::SetUp();
        // The order of the four paths here is the order TearDown reads them back by index; change
        // both together.
        saved = {AppCodeFileName, DefaultAppCodeFileName, TestTuneCodeFileName, BootCodeFileName};
        AppCodeFileName = dir.file("fw/app.ldr");
        DefaultAppCodeFileName = dir.file("fw/default.ldr");
        TestTuneCodeFileName = dir.file("fw/tune.ldr");
        BootCodeFileName = dir.file("fw/boot.ldr");
    }
    void TearDown() override
    {
        // The base goes first, while the paths and the production mode are still the test's; the
        // globals are put back after it, so the next test does not inherit them.
        ModemWindowTest::TearDown();
        AppCodeFileName = saved[0];
        DefaultAppCodeFileName = saved[1];
        TestTuneCodeFileName = saved[2];
        BootCodeFileName = saved[3];
        ProductionMode = false;
        FormTimer::SetTicksByHandOnly(false);
    }

    // The firmware window in production, the modem in its boot code, the
    // image of the option loaded and ended with the status by the window's
    // tick.
    void LoadFirmware(test::ProgramBoxes& boxes, int option, int16_t status)
    {
        line.modem.running = 1;
        line.modem.codeRates = {0, 0, 0, 0};
        line.modem.AnswerOnce("getesn", {"E12345"});
        // 7 is the status of a transfer still running, so starting the load cannot find it already
        // over.
        line.transferStatus = 7;
        ProductionMode = true;
        catalog().Open("formZmodem");
        ProcessEvents();
        auto& codeSwitch = *qobject_cast<formSWMode*>(catalog().Form("formSWMode"));
        // Each round lets the modem answer and the window act on it until the mode window unloads.
        // Ten rounds is a cap: a window that never unloads fails a check below instead of hanging
        // the test.
        for (int i = 0; i < 10 && codeSwitch.loaded; ++i) {
            line.modem.Flush();
            ProcessEvents();
        }
        line.modem.Flush();
        // A failed ASSERT in a helper returns from the helper only; the test body carries on to
        // its own checks.
        ASSERT_TRUE(boxes.Settle());
        auto& form = *qobject_cast<formZmodem*>(catalog().Form("formZmodem"));
        ASSERT_TRUE(form.InBootCode());
        form.optionProgCode[static_cast<size_t>(option)]->click();
        form.buttonProgram_Click();
        // The final status is set after the click and before the tick, so it is this one tick that
        // finds the transfer ended: -1 for a failure, 0 for success.
        line.transferStatus = status;
        // Boxes from opening the window and starting the load are forgotten here, which leaves the
        // result and the questions after it.
        boxes.shown.clear();
        form.timerResponse.Tick();
        line.modem.Flush();
    }

    // The RSSI calibration sampled at every level, each reply a port event.
    void CalibrateRssi(test::ProgramBoxes& boxes)
    {
        TransceiverParms = TransceiverRecord{};
        TransceiverParms.RssiPoint = {40, 60, 80, 100, 130, 140};
        RssiCalibrationPoints.RssiValues = {1, 2, 3, 4, 5, 6};
        auto& reader = *qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent"));
        // The reader's mode and the frequency offset are put in place before the window opens,
        // since opening it starts the reading.
        reader.currParmsMode = kCurrConfigOnly;
        catalog().SetMember("formProgRssi", "freqOffset", 75000);
        catalog().Open("formProgRssi");
        ProcessEvents();
        // The reader moves on by its delay timer, so each step is a tick by hand and then the
        // modem's reply; the loop stops early once the reader unloads.
        for (int step = 0; step < 2 && reader.loaded; ++step) {
            reader.timerDelay.Tick();
            line.modem.Flush();
        }
        ProcessEvents();
        line.modem.Flush();
        ASSERT_TRUE(boxes.Settle());
        auto& form = *qobject_cast<formProgRssi*>(catalog().Form("formProgRssi"));
        boxes.shown.clear();
        // Eight rounds is a cap; the loop normally ends when the level index reaches the number of
        // points or the window unloads.
        for (int i = 0; i < 8 && form.loaded && form.LevelIndex() < kRssiPointCount; ++i) {
            // An enabled button shows that the level before has been answered; clicking a disabled
            // one would do nothing and the loop would just run out.
            ASSERT_TRUE(form.buttonOK->isEnabled());
            form.buttonOK->click();
            line.modem.Flush();
            // The boxes of this level are answered before the next click, so one level's result
            // cannot overlap the next one's.
            ASSERT_TRUE(boxes.Settle());
        }
    }

private:
    std::array<std::string, 4> saved;
};

TEST_P(ResultThenQuestion, TheResultIsAnsweredBeforeTheQuestionComesOnScreen)
{
    const Place& place = GetParam();
    test::ProgramBoxes boxes;
    boxes.answerTo = place.answers;
    place.run(*this, boxes);
    ASSERT_TRUE(boxes.Settle());
    // Fatal on purpose: with fewer boxes than the tail has, the iterator below would point before
    // the start of the list.
    ASSERT_GE(boxes.shown.size(), place.tail.size());
    EXPECT_EQ(std::vector<std::string>(boxes.shown.end() - static_cast<std::ptrdiff_t>(place.tail.size()),
                                       boxes.shown.end()),
              place.tail);
    // The list gives only the order of appearance. A question opened over an unanswered result
    // would give the same list, but a count of 2 here.
    EXPECT_EQ(boxes.mostAtOnce, 1);
}

// The last argument turns each place's name into part of the test's name, so names must be unique
// and hold only letters and digits. The two firmware places differ in option, status and wording,
// and the failed one answers Yes so that a second box, the ESN entry, must follow in turn.
INSTANTIATE_TEST_SUITE_P(
    Places, ResultThenQuestion,
    ::testing::Values(
        Place{"FirmwareLoadFailedThenTheEsn",
              [](ResultThenQuestion& t, test::ProgramBoxes& b) { t.LoadFirmware(b, 2, -1); },
              {{"Electronic Serial Number (ESN)?", "Yes"}, {"Enter or scan in the ESN...", "N77"}},
              {"Firmware Update Failed!", "Electronic Serial Number (ESN)?", "Enter or scan in the ESN..."}},
        Place{"FirmwareLoadSuccessfulThenTheEsn",
              [](ResultThenQuestion& t, test::ProgramBoxes& b) { t.LoadFirmware(b, 1, 0); },
              {{"Do you want to program the Electronic Serial Number (ESN)?", "No"}},
              {"Firmware Update was Successful!", "Do you want to program the Electronic Serial Number (ESN)?"}},
        Place{"RssiLevelSampledThenTheSave", [](ResultThenQuestion& t, test::ProgramBoxes& b) { t.CalibrateRssi(b); },
              {{"Do you want to Save RSSI Table?", "No"}},
              {"Codec Value for 0: 520", "Codec Value for 10: 560", "Do you want to Save RSSI Table?"}}),
    [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelt
