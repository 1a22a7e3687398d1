// A wait that runs the event loop (a question, a link back to another
// program) is a door: the window may be closed meanwhile, the peer whose
// request is being handled may leave, and the program may be told to end.
// The work after the wait goes on only when all three are still there.
#pragma once

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

namespace zelt {

class ChildForm;
class WindowLinkTopic;

// The technician has chosen to end the program: the main window's close is
// under way (past its question) or done.
bool ProgramEnding();
void SetProgramEnding(bool ending);

class WaitDoor {
public:
    // Taken before the wait: the window at its present opening and, for a
    // peer's request, the conversation on the window's topic (0: none).
    explicit WaitDoor(ChildForm& window, const WindowLinkTopic* topic = nullptr, int64_t conversation = 0);

    // After the wait: why the work may not go on (to tell the peer when it
    // is still there); nullopt when it may.
    std::optional<std::string> Shut() const;

private:
    QPointer<ChildForm> window_;
    uint64_t opening_;
    // Taken inside the window's own close (its question before closing), or
    // as the program ends: what the close or the end asks is still done.
    bool unloading_;
    bool ending_;
    std::string caption_;
    const WindowLinkTopic* topic_;
    int64_t conversation_;
};

} // namespace zelt
