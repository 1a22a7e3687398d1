/*
 * A WaitDoor copies the state of window and program before a wait, and Shut compares that copy
 * with the present state afterwards. A state that already held at the start, such as unloading, is
 * no reason to stop.
 */
#include "shell/waitdoor.h"

#include "shell/childform.h"
#include "shell/windowlink.h"

namespace zelt {

namespace {

bool programEnding = false;

} // namespace

bool ProgramEnding() { return programEnding; }

void SetProgramEnding(bool ending) { programEnding = ending; }

WaitDoor::WaitDoor(ChildForm& window, const WindowLinkTopic* topic, int64_t conversation)
    : window_(&window),
      opening_(window.Opening()),
      unloading_(window.IsUnloading()),
      ending_(ProgramEnding()),
      caption_(window.Caption().toStdString()),
      topic_(topic),
      conversation_(conversation)
{
}

std::optional<std::string> WaitDoor::Shut() const
{
    if (ProgramEnding() && !ending_) return "The program is ending.";
    // The null test comes first because the window may have been destroyed meanwhile. The caption
    // was copied earlier, so the message can still name it.
    if (window_.isNull() || !window_->IsFormLoaded() || window_->Opening() != opening_ ||
        (window_->IsUnloading() && !unloading_))
        return "The window " + caption_ + " was closed.";
    if (topic_ != nullptr && !topic_->PeerPresent(conversation_)) return "The peer has left.";
    return std::nullopt;
}

} // namespace zelt
