// The program's message boxes on Qt.
#pragma once

#include "comm/messageservice.h"

namespace zelt {

class QtMessageService : public MessageService {
public:
    MessageAnswer Show(const Message& message) override;
};

} // namespace zelt
