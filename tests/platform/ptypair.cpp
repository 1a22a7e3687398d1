/*
 * Plays the far end of a serial line for tests and points COM numbers at it through a temporary
 * settings file. Test and control share one thread, so writes and counted reads wait by running
 * the Qt event loop, which lets the control do its part in between. A port has to be mapped before
 * the control opens it.
 */
#include "ptypair.h"

#include "core/appfolders.h"
#include "support/widgetapp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zelt::test {

void EnsureQtApplication()
{
    // A widget application: the transfer tests show dialogs, and a process
    // has only one application object.
    WidgetApplication();
}

void RunQueuedEvents()
{
    // The second pass runs events that handlers of the first one caused.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

PtyPair::PtyPair() { Open(); }

void PtyPair::Open()
{
    // Raw mode turns off echo and carriage-return translation, so bytes cross the pair unchanged.
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed: " << errno;
        return;
    }
    slaveName_ = name;
    // Without O_NONBLOCK, a read with nothing waiting would block the thread that also has to run
    // the control.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

void PtyPair::Write(const std::string& bytes)
{
    size_t done = 0;
    const bool ok = WaitUntil([&] {
        // A full terminal may take only part: after 4096 of 10000 bytes, the next try starts at
        // offset 4096. A failed try adds nothing and is repeated.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        return done == bytes.size();
    });
    EXPECT_TRUE(ok) << "the pseudo-terminal took only " << done << " of " << bytes.size() << " bytes";
}

std::string PtyPair::ReadAvailable()
{
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
}

std::string PtyPair::ReadExactly(size_t count)
{
    std::string got;
    WaitUntil([&] {
        // This takes whatever is waiting, so the result can be longer than count, or shorter after
        // a timeout.
        got += ReadAvailable();
        return got.size() >= count;
    });
    return got;
}

void PtyPair::CloseFarEnd()
{
    if (master_ >= 0) close(master_);
    // The -1 keeps the destructor and a later Reopen from closing the descriptor twice.
    master_ = -1;
}

void PtyPair::Reopen()
{
    CloseFarEnd();
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
    Open();
}

PortDeviceMap::PortDeviceMap()
{
    SetProgramFolder(dir_.path());
    SetProgramFileName("zelt");
}

PortDeviceMap::~PortDeviceMap()
{
    SetProgramFolder("");
    SetProgramFileName("");
}

void PortDeviceMap::Map(int portNumber, const std::string& device)
{
    devices_[portNumber] = device;
    std::string entries;
    // The file is rewritten whole from the map, so mapping port 2 keeps the entry for port 1.
    for (const auto& [number, name] : devices_) entries += "Com" + std::to_string(number) + "=" + name + "\n";
    TempDir::WriteFile(dir_.file("zelt.ini"), "[Port Devices]\n" + entries);
}

std::string PortDeviceMap::MapThroughLink(int portNumber, const std::string& device)
{
    // The process id keeps the serial lock files of concurrent runs apart.
    const std::string link = dir_.file("ttyLink" + std::to_string(portNumber) + "-" + std::to_string(getpid()));
    std::error_code ignored;
    // create_symlink fails on an existing path, so an earlier link has to go first.
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(device, link);
    Map(portNumber, link);
    return link;
}

long WriteCallsSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    // The count covers the whole process, so callers compare two readings.
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    ADD_FAILURE() << "no write count in /proc/self/io";
    return 0;
}

} // namespace zelt::test
