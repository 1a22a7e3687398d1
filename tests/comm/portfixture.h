// A port object bound to a fake comm control and a hand-fired timer, with the
// messages recorded.
#pragma once

#include "comm/classcomm.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

namespace zelt::test {

class PortFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        port.InitCommCtrl(fake, 0, 1, timer);
        fake.sets.clear();
    }

    // Opens the port and forgets the sets of the opening.
    void Open()
    {
        ASSERT_TRUE(port.OpenCommPort());
        fake.sets.clear();
    }

    RecordingMessageService messages;
    FakeCommControl fake;
    FakeTickTimer timer;
    classComm port;
    classCommTestPeer peer{port};
};

} // namespace zelt::test
