// Other processes for the tests of what copies of the program share: one
// that takes something (a lock) and holds it, and a copy of the program in the
// middle of a save.
#pragma once

#include "core/filesave.h"
#include "support/tempdir.h"

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace zelt::test {

// Another process that takes something (a lock) with `take`, tells whether
// it holds it, and then either runs `then` and ends with its result, or holds
// on until it is let go (End, or the object going).
class HoldingProcess {
public:
    explicit HoldingProcess(const std::function<bool()>& take, const std::function<bool()>& then = {})
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            char ok = take() ? 1 : 0;
            [[maybe_unused]] const ssize_t told = write(ready[1], &ok, 1);
            if (then) _exit(then() ? 0 : 1);
            [[maybe_unused]] const ssize_t waited = read(release[0], &ok, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char ok = 0;
        locked_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }
    ~HoldingProcess() { End(); }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;
    bool Locked() const { return locked_; }
    // Lets go and waits for the process to end; true when it ended well.
    bool End()
    {
        if (release_ >= 0) close(release_);
        release_ = -1;
        int status = 0;
        const bool ended = pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = -1;
        return ended;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// Another copy of the program in the middle of a save of the file at `path`:
// it holds the save lock of the file's folder, replaces the file with `bytes`
// after a moment (when given), and lets go when it ends: at once after that
// replacement, or when the object goes (a copy that hangs in its save).
class SavingCopy : public HoldingProcess {
public:
    SavingCopy(const std::string& path, const std::string* bytes)
        : HoldingProcess(
              // Held until the process ends.
              [&path] { return (new FileSave(path))->Ready(); },
              bytes == nullptr ? std::function<bool()>() : [&path, bytes] {
                  // Long enough for a save that does not wait to be over.
                  usleep(300'000);
                  TempDir::WriteFile(path + ".new", *bytes);
                  return rename((path + ".new").c_str(), path.c_str()) == 0;
              })
    {
    }
};

} // namespace zelt::test
