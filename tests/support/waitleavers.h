// A window's link back waits for another program while something leaves: the
// asking peer, the window, the program. One peer's execute string is sent;
// as soon as the program has called the other program (the link back waits
// for it), `leave` runs once, from the event loop.
#pragma once

#include "shell/waitdoor.h"
#include "shell/windowcatalog.h"
#include "support/slowlinkprogram.h"
#include "support/socketpeer.h"

#include <QTimer>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace zelt::test {

// As the main window's close does once the technician has chosen to end the
// program (a test's main window never ran its load step, so its own close
// would only hide it).
inline void EndProgram(WindowCatalog& catalog)
{
    SetProgramEnding(true);
    catalog.UnloadAll(UnloadMode::MDIForm);
}

// Then the asking peer, unless it left, is refused with `refusal` and its
// conversation ends; the conversation with the other program ends as well
// (the link back is not kept).
inline void ExecuteWhileLeaving(SocketPeer& asking, const SlowLinkProgram& automation, const std::string& command,
                                bool peerLeaves, const std::function<void()>& leave, const std::string& refusal)
{
    bool acted = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (acted || automation.Opened() != 1) return;
        acted = true;
        if (peerLeaves) asking.socket.abort();
        if (leave) leave();
    });
    during.start(5);
    asking.Send({LinkOp::Execute, {}, command});
    if (!peerLeaves) {
        EXPECT_EQ(asking.Next(), (LinkMessage{LinkOp::Refuse, {}, refusal}));
        EXPECT_EQ(asking.Next(), (LinkMessage{LinkOp::Terminate, {}, {}}));
    }
    EXPECT_TRUE(ServeUntil([&] { return automation.Ended() == 1; }));
    EXPECT_TRUE(acted);
    QCoreApplication::processEvents();
}

} // namespace zelt::test
