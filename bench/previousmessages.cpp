/*
 * Forwards four operations to previous_way; MESSAGE_QUEUE_WAY has to be defined before
 * messagequeueway.h, or the header could not see it.
 */
#include "previousmessages.h"

#define MESSAGE_QUEUE_WAY previous_way
#include "messagequeueway.h"

namespace previous_messages {

void Install() { previous_way::Install(); }
void QueueInOneTick(const std::vector<std::string>& texts) { previous_way::QueueInOneTick(texts); }
void ShowWaiting() { previous_way::ShowWaiting(); }
void Uninstall() { previous_way::Uninstall(); }

} // namespace previous_messages
