// The user test window on the main window, with a scripted modem in its
// application code on the primary port whose FLASH configuration sets channel
// 3 as default, with known frequencies and power settings. Timers tick only by
// hand.
#pragma once

#include "production/formusertest.h"
#include "programming/formparmsgetcurrent.h"
#include "programming/formswmode.h"
#include "programming/modemfixture.h"

#include <QComboBox>
#include <QKeyEvent>

#include <map>
#include <string>
#include <vector>

namespace zelt::test {

class UserTestWindowTest : public ModemWindowTest {
protected:
    void SetUp() override
    {
        ModemWindowTest::SetUp();
        FormTimer::SetTicksByHandOnly(true);
        line.modem.running = 2;
        line.modem.switchChannel = 4;
        values = {{"RF_CHANNEL", "3"},          {"TX_FREQ1", "450.125000"}, {"RX_FREQ1", "455.125000"},
                  {"TX_FREQ3", "458.500000"},   {"RX_FREQ3", "453.250000"}, {"TX_PWR_SETTING_1", "210"},
                  {"TX_PWR_SETTING_3", "185"},  {"TX_PWR_SETTING_8", "210"}, {"TX_DURATION", "30"}};
        SetListing();
    }
    void TearDown() override
    {
        ModemWindowTest::TearDown();
        FormTimer::SetTicksByHandOnly(false);
    }

    // The modem lists every parameter: those of `values` with theirs, the
    // others as 0.
    void SetListing()
    {
        line.modem.listing.clear();
        for (const ModemParameter& parameter : ModemParameterTable) {
            if (parameter.Name.empty()) continue;
            const auto found = values.find(parameter.Name);
            line.modem.listing.push_back(parameter.Name + " " + (found != values.end() ? found->second : "0"));
        }
    }

    std::map<std::string, std::string> values;

    formUserTest& Window() { return *qobject_cast<formUserTest*>(catalog().Form("formUserTest")); }
    formParmsGetCurrent& Reader() { return *qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent")); }
    formSWMode& CodeSwitch() { return *qobject_cast<formSWMode*>(catalog().Form("formSWMode")); }

    // Lets the modem answer and the helper windows take their steps until
    // nothing moves.
    void Settle()
    {
        for (int i = 0; i < 80; ++i) {
            line.modem.Flush();
            ProcessEvents();
            formParmsGetCurrent& reader = Reader();
            if (reader.loaded && reader.timerDelay.Enabled()) {
                reader.timerDelay.Tick();
                continue;
            }
            // The listing ends when the modem has said nothing for a while.
            if (reader.loaded && reader.timerResponse.Enabled() && line.modem.Pending() == 0) {
                reader.timerResponse.Tick();
                continue;
            }
            formSWMode& codeSwitch = CodeSwitch();
            if (codeSwitch.loaded && codeSwitch.timerResponse.Enabled() && line.modem.Pending() == 0) {
                codeSwitch.timerResponse.Tick();
                continue;
            }
            if (line.modem.Pending() == 0) break;
        }
    }

    // Opens the window and lets it switch, read, ask for the DIP switches and
    // send its queued requests; the commands so far are then forgotten.
    formUserTest& OpenReady()
    {
        catalog().Open("formUserTest");
        Settle();
        formUserTest& form = Window();
        EXPECT_EQ(form.State(), kUtIdle);
        EXPECT_TRUE(form.IsActiveChild());
        line.modem.commands.clear();
        return form;
    }
};

} // namespace zelt::test
