// The main window with the program's windows and the primary port on a fake
// control with a scripted modem behind it.
#pragma once

#include "comm/classcomm.h"
#include "shell/shellfixture.h"
#include "support/fakecommcontrol.h"
#include "support/scriptedmodem.h"

namespace zelt::test {

class ModemWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(line, 0, 1, tick);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        PrimaryPort().ResetCommState();
        PrimaryPort().ReleaseCommCtrl();
    }

    template <class Form>
    Form& Opened(const char* name)
    {
        catalog().Open(name);
        ProcessEvents();
        auto* form = qobject_cast<Form*>(catalog().Existing(name));
        EXPECT_NE(form, nullptr);
        return *form;
    }

    ScriptedModemControl line;
    FakeTickTimer tick;
};

} // namespace zelt::test
