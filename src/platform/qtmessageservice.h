// The program's message boxes on Qt.
#pragma once

#include "core/messageservice.h"

namespace zelt {

class QtMessageService : public MessageService {
public:
    MessageAnswer Show(const Message& message) override;
    std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
};

} // namespace zelt
