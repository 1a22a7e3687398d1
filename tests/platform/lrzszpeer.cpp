/*
 * Sets up a raw pseudo-terminal pair and runs a child program on a descriptor the caller passes
 * in. The line's master end is drained and filled by hand or given to the child as its input and
 * output. A child is reaped exactly once, by whichever of the poll, the kill or the destructor
 * comes first.
 */
#include "lrzszpeer.h"

#include <csignal>
#include <poll.h>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace zelt::test {

PtyLine::PtyLine()
{
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    slaveName_ = name;
    // The child gets the line only as descriptors 0 and 1, since dup2 copies drop this flag; other
    // copies would keep the line open.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyLine::~PtyLine()
{
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

std::string PtyLine::ReadMaster()
{
    std::string got;
    pollfd ready{master_, POLLIN, 0};
    char buffer[4096];
    // The zero timeout and the POLLIN test mean read is called only when bytes are waiting.
    while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

void PtyLine::WriteMaster(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

PeerProcess::PeerProcess(const std::vector<std::string>& args, int fd, const std::string& folder,
                         const std::string& logFile)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in order, so a relative log path is resolved before the folder changes.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // A failed start counts as ended, so kill never gets pid -1, which would signal every process
    // it may.
    ended_ = pid_ <= 0;
}

PeerProcess::~PeerProcess()
{
    if (ended_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool PeerProcess::Ended()
{
    if (ended_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ended_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

void PeerProcess::Kill()
{
    if (ended_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
}

} // namespace zelt::test
