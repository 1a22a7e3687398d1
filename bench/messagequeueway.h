// One way of the message queue, built twice: in the benchmark against
// today's message service, and in a library of its own against the previous
// one (see CMakeLists.txt), each in the namespace MESSAGE_QUEUE_WAY. A poster
// that keeps nothing stands for the event loop and a service that shows
// nothing for the screen, so only the queue itself is timed.
#pragma once

#include "core/messageservice.h"

#include <functional>
#include <string>
#include <vector>

namespace MESSAGE_QUEUE_WAY {

class SilentMessages : public zelt::MessageService {
public:
    zelt::MessageAnswer Show(const zelt::Message& /*message*/) override { return zelt::MessageAnswer::Ok; }
};

inline SilentMessages silent;

inline void Install()
{
    zelt::SetMessageService(&silent);
    zelt::SetMessagePoster([](const std::function<void()>& /*turn*/) {});
}

// Asks for every box of the texts in one tick: each one waits.
inline void QueueInOneTick(const std::vector<std::string>& texts)
{
    zelt::MessageQueueScope tick;
    for (const std::string& text : texts) zelt::ShowMessage(text);
}

// Shows the waiting boxes (to nobody) and puts the poster back.
inline void ShowWaiting()
{
    zelt::SetMessagePoster({});
    Install();
}

inline void Uninstall()
{
    zelt::SetMessagePoster({});
    zelt::SetMessageService(nullptr);
}

} // namespace MESSAGE_QUEUE_WAY
