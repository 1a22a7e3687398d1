// The main window with the program's windows and both port objects bound to
// the two ends of a null-modem line: a window that plays the modem on one
// port and a window under test on the other talk to each other through Pump.
// Timers tick only by hand.
#pragma once

#include "comm/classcomm.h"
#include "model/alarmfilter.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/formtimer.h"
#include "shell/shellfixture.h"
#include "support/fakecommcontrol.h"
#include "support/nullmodemline.h"

#include <cstddef>
#include <initializer_list>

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

    // Takes the current-parameters reader that opening `form` started off the
    // screen unanswered, and shows `form` again: the test then gives the
    // reader's answer by hand through the window's UpdateParms.
    template <class Form>
    void DismissParmsReader(Form& form)
    {
        auto* reader = qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent"));
        reader->DeRegisterForParms(form);
        reader->Unload();
        form.Show();
        ProcessEvents();
    }

    // The filter ID list holds these unit IDs and nothing else.
    static void SetFilterIds(std::initializer_list<double> ids)
    {
        FilterIds.fill(-1);
        size_t n = 0;
        for (double id : ids) {
            if (n == kFilterIdCapacity) break;
            FilterIds[n++] = id;
        }
        FilterIdCount = static_cast<int16_t>(n);
    }

    NullModemLine line;
    FakeTickTimer primaryTick;
    FakeTickTimer secondaryTick;
};

} // namespace zelt::test
