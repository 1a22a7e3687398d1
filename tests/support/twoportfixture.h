// The main window with the program's windows and both port objects bound to
// the two ends of a null-modem line: a window that plays the modem on one
// port and a window under test on the other talk to each other through Pump.
// Timers tick only by hand.
#pragma once

#include "comm/classcomm.h"
#include "shell/formtimer.h"
#include "shell/shellfixture.h"
#include "support/fakecommcontrol.h"
#include "support/nullmodemline.h"

namespace zelt::test {

class TwoPortWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        FormTimer::SetTicksByHandOnly(true);
        ShellTest::SetUp();
        PrimaryPort().ResetCommState();
        SecondaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(line.primaryEnd, 0, 1, primaryTick);
        SecondaryPort().InitCommCtrl(line.secondaryEnd, 1, 2, secondaryTick);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        for (classComm* port : {&PrimaryPort(), &SecondaryPort()}) {
            port->ResetCommState();
            port->ReleaseCommCtrl();
        }
        FormTimer::SetTicksByHandOnly(false);
    }

    NullModemLine line;
    FakeTickTimer primaryTick;
    FakeTickTimer secondaryTick;
};

} // namespace zelt::test
