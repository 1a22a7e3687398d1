// The message queue as it was before a box already waiting was found through
// a count beside the line: it scanned the whole line at every box asked for.
// Built from the repository's history (see CMakeLists.txt) into a namespace
// of its own; the operations of messagequeueway.h against it.
#pragma once

#include <string>
#include <vector>

namespace previous_messages {

void Install();
void QueueInOneTick(const std::vector<std::string>& texts);
void ShowWaiting();
void Uninstall();

} // namespace previous_messages
