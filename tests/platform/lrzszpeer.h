// lrzsz (rz and sz) as the far end of a serial line, for the ZMODEM tests and
// benchmarks: a pseudo-terminal pair whose slave the comm control opens by
// name, and a program run with its standard input and output on the master.
// Nothing here waits: the callers poll with their own bounded waits.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zelt::test {

// A raw pseudo-terminal pair; both ends stay open for the object's life, so
// neither side sees a hang-up when the other closes.
class PtyLine {
public:
    PtyLine();
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slaveName() const { return slaveName_; }
    int masterFd() const { return master_; }
    int slaveFd() const { return slave_; }
    // The far end's side: what has arrived at the master so far (never waits),
    // and bytes written into it.
    std::string ReadMaster();
    void WriteMaster(const std::string& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

// A program running on a line: `args` (the program found on PATH) in `folder`,
// standard input and output on `fd`, standard error into `logFile` (or
// nowhere). It is killed and reaped when the object goes.
class PeerProcess {
public:
    PeerProcess(const std::vector<std::string>& args, int fd, const std::string& folder,
                const std::string& logFile = "/dev/null");
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // True once the program has ended (it is reaped then).
    bool Ended();
    // The exit code once ended; -1 when it was killed or did not start.
    int exitCode() const { return exitCode_; }
    // Kills it at once (the line stays open: the far end just goes silent).
    void Kill();

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = -1;
};

} // namespace zelt::test
