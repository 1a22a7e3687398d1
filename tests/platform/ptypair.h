// A pseudo-terminal pair for serial integration tests: the control under test
// opens the slave by name (mapped to a COM number in the settings file), the
// test plays the far end on the master. Waits drive the Qt event loop until a
// condition holds, with a generous cap that only stops a broken test.
#pragma once

#include "support/tempdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <map>
#include <string>

namespace zelt::test {

// The Qt application object the serial tests need (a widget application);
// created once.
void EnsureQtApplication();

// Runs the event loop until done() or the cap; returns done().
template <typename Done>
bool WaitUntil(Done done, int capMs = 10000)
{
    QTimer wake; // keeps the loop from blocking for longer than a few ms
    wake.start(2);
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.hasExpired(capMs)) return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets every event that is already queued run.
void RunQueuedEvents();

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slaveName() const { return slaveName_; }
    int slaveFd() const { return slave_; }

    // The far end: writes bytes, and reads what has arrived so far.
    void Write(const std::string& bytes);
    std::string ReadAvailable();
    // Reads until `count` bytes have come (or the cap); returns what came.
    std::string ReadExactly(size_t count);
    // The far end goes away: the device under test hangs up.
    void CloseFarEnd();
    // The line comes back: a new pair, with a device name of its own (map it
    // through a link to keep the port's path).
    void Reopen();

private:
    void Open();

    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

// Maps COM ports to devices in a temporary settings file for the life of a test.
class PortDeviceMap {
public:
    PortDeviceMap();
    ~PortDeviceMap();
    // Maps the port, or maps it anew.
    void Map(int portNumber, const std::string& device);
    // Maps the port to a link in the temporary folder that points at the
    // device; mapping it again points the same path at another device.
    // Returns the link's path.
    std::string MapThroughLink(int portNumber, const std::string& device);

private:
    TempDir dir_;
    std::map<int, std::string> devices_;
};

// The write system calls this process has made so far (/proc/self/io): a
// device that is retried in a busy loop shows here.
long WriteCallsSoFar();

} // namespace zelt::test
