// The program's message boxes on Qt.
#pragma once

#include "core/messageservice.h"

#include <functional>

namespace zelt {

class QtMessageService : public MessageService {
public:
    MessageAnswer Show(const Message& message) override;
    std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
};

// Hands a task to the Qt event loop, to run in an event of its own (the
// poster of the queued boxes, SetMessagePoster); run at once when there is no
// application object.
void PostToEventLoop(std::function<void()> task);

} // namespace zelt
