// The main window with its program windows and the primary port on a real
// serial control bound to a pseudo-terminal, polled by its 50 ms timer; the
// test works the far end of the pseudo-terminal.
#pragma once

#include "comm/classcomm.h"
#include "platform/ptypair.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "shell/shellfixture.h"

namespace zelt::test {

class PrimaryPortOverPtyTest : public ShellTest {
protected:
    // The polling timer starts when it is made: the application must exist first.
    static void SetUpTestSuite() { WidgetApplication(); }
    void SetUp() override
    {
        ShellTest::SetUp();
        devices.Map(1, pty.slaveName());
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(control, 0, 1, timer);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        PrimaryPort().ResetCommState();
        PrimaryPort().ReleaseCommCtrl();
    }

    PtyPair pty;
    PortDeviceMap devices;
    SerialCommControl control;
    QtTickTimer timer{50};
};

// ... and the secondary port likewise on a second pseudo-terminal.
class TwoPortsOverPtyTest : public PrimaryPortOverPtyTest {
protected:
    void SetUp() override
    {
        PrimaryPortOverPtyTest::SetUp();
        devices.Map(2, secondaryPty.slaveName());
        SecondaryPort().ResetCommState();
        SecondaryPort().InitCommCtrl(secondaryControl, 1, 2, secondaryTimer);
    }
    void TearDown() override
    {
        PrimaryPortOverPtyTest::TearDown();
        SecondaryPort().ResetCommState();
        SecondaryPort().ReleaseCommCtrl();
    }

    PtyPair secondaryPty;
    SerialCommControl secondaryControl;
    QtTickTimer secondaryTimer{50};
};

} // namespace zelt::test
