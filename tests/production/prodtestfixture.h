// The production test window on the main window, with a scripted unit in its
// test-and-tune code on the primary port: a VHF board of range 6 whose three
// test pairs and adjust tables are known, and two channels in its listing.
// Timers tick only by hand.
#pragma once

#include "model/rangetables.h"
#include "model/transceiverrecord.h"
#include "production/formprodtest.h"
#include "programming/formparmsgetcurrent.h"
#include "programming/formswmode.h"
#include "programming/modemfixture.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QKeyEvent>

#include <array>
#include <string>
#include <vector>

namespace zelt::test {

// The unit's calibration points: Rx and Tx frequency of LOW, MID and HIGH.
inline constexpr std::array<int32_t, 3> kPairRxHz = {150000000, 155000000, 160000000};
inline constexpr std::array<int32_t, 3> kPairTxHz = {151000000, 156012500, 161000000};
inline constexpr std::array<int16_t, 3> kFrontEnd = {70, 120, 180};
inline constexpr std::array<int16_t, 3> kModBalance = {60, 95, 150};
inline constexpr std::array<int16_t, 3> kPower = {50, 100, 200};

class ProdTestWindowTest : public ModemWindowTest {
protected:
    void SetUp() override
    {
        ModemWindowTest::SetUp();
        FormTimer::SetTicksByHandOnly(true);
        TransceiverRecord boards;
        InitInfo7204(boards); // the boards and ranges the lists offer
        InitInfo7214(boards);
        TransceiverParms.TxTime = 1;
        line.modem.running = 3;
        line.modem.image = UnitImage();
        line.modem.listing = {"LONG_ID 1200", "TX_FREQ3 158.500000", "RX_FREQ3 153.250000", "USE_AUTODEV 0"};
    }
    void TearDown() override
    {
        ModemWindowTest::TearDown();
        FormTimer::SetTicksByHandOnly(false);
    }

    static std::array<uint8_t, 384> UnitImage()
    {
        TransceiverRecord unit;
        InitInfo7214(unit);
        unit.RadioType = 1;
        unit.RadioRange = 6;
        for (int p = 0; p < 3; ++p) {
            RangePoint* point = RangeTableEntry(unit.RangeTable, 1, 6, p);
            point->RxHz = kPairRxHz[static_cast<size_t>(p)];
            point->TxHz = kPairTxHz[static_cast<size_t>(p)];
        }
        unit.FrontEndAdj = kFrontEnd;
        unit.ModAdj = kModBalance;
        unit.PowerAdj = kPower;
        EepromImage image{};
        PackEepromV1(image, unit);
        std::array<uint8_t, 384> bytes{};
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(image[i]);
        return bytes;
    }

    formProdTest& Window() { return *qobject_cast<formProdTest*>(catalog().Form("formProdTest")); }
    formParmsGetCurrent& Reader() { return *qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent")); }
    formSWMode& CodeSwitch() { return *qobject_cast<formSWMode*>(catalog().Form("formSWMode")); }

    // Lets the unit answer and the reader take its steps until nothing moves.
    void Settle()
    {
        for (int i = 0; i < 50; ++i) {
            line.modem.Flush();
            ProcessEvents();
            formParmsGetCurrent& reader = Reader();
            if (reader.loaded && reader.timerDelay.Enabled()) {
                reader.timerDelay.Tick();
                continue;
            }
            if (line.modem.Pending() == 0) break;
        }
    }

    // Opens the window and lets it bring the unit into its test code, read
    // it, send the offset and start the pair test; the window is then idle
    // and the commands so far are forgotten.
    formProdTest& OpenReady()
    {
        catalog().Open("formProdTest");
        Settle();
        formProdTest& form = Window();
        EXPECT_EQ(form.State(), kPtIdle);
        EXPECT_TRUE(form.IsActiveChild());
        line.modem.commands.clear();
        return form;
    }
};

} // namespace zelt::test
