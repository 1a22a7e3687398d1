/*
 * Binds the primary and secondary ports from a temporary settings file, with COM1 alone mapped to
 * a pseudo-terminal. Binding copies the settings into the ports but leaves the primary closed; a
 * separate call opens it. The values saved from the live port are then read back by an independent
 * object.
 */
#include "comm/classcomm.h"
#include "platform/portbinding.h"
#include "ptypair.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

TEST(PortBinding, BindsBothPortsWithTheirSettingsAndForcesThePrimaryOpen)
{
    test::EnsureQtApplication();
    test::RecordingMessageService messages;
    test::PtyPair pty;
    test::PortDeviceMap devices;
    devices.Map(1, pty.slaveName());
    test::TempDir dir;
    const std::string settings = dir.file("zelt.ini");
    // The primary section names no port, so the 1 expected below does not come from this text,
    // while the secondary's 5 does.
    test::TempDir::WriteFile(settings, "[Primary Port Settings]\nBaud Rate=19200\n"
                                       "[Secondary Port Settings]\nComm Port=5\n");
    {
        PortBinding ports;
        ports.Bind(settings);
        EXPECT_EQ(PrimaryPort().baudRate, 19200);
        EXPECT_EQ(PrimaryPort().portNumber, 1);
        EXPECT_EQ(SecondaryPort().portNumber, 5);
        EXPECT_FALSE(PrimaryPort().GetCommPortOpen());

        PortBinding::ForcePrimaryPortOpen();
        EXPECT_TRUE(PrimaryPort().GetCommPortOpen()) << (messages.Texts().empty() ? "" : messages.Texts()[0]);
        // The forced open runs the line at 9600 although the configured baudRate is 19200.
        EXPECT_EQ(PrimaryPort().GetWorkingBaudRate(), 9600);
        EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
        EXPECT_TRUE(ports.commPrimary->PortOpen());

        // 4800 differs from both 19200 and the working 9600, so reading it back proves that the
        // configured value was written.
        PrimaryPort().baudRate = 4800;
        PortBinding::Save(settings);
    }
    // Leaving the run closes the port.
    EXPECT_FALSE(PrimaryPort().GetCommPortOpen());
    classComm reread;
    reread.RestoreClassParameters(settings, "Primary Port Settings");
    EXPECT_EQ(reread.baudRate, 4800);
}

} // namespace
} // namespace zelt
