/*
 * Turns packet test counters and port settings into report text, holding no state between calls.
 * The result line and the column header must be asked for with the same engineer flag, because it
 * adds three columns to both, and the header's literal spacing matches the widths used for the
 * line.
 */
#include "linkpacket/packettestreport.h"

#include "comm/classcomm.h"
#include "core/numtext.h"
#include "core/reportfile.h"
#include "core/textutil.h"
#include "model/conversions.h"

namespace zelt {

namespace {

// A test that sent nothing shows 0 percent instead of dividing by zero.
double Percent(double count, double of) { return of == 0 ? 0.0 : count / of * 100.0; }

std::string PortFormat(const classComm& port)
{
    return DecimalText(port.baudRate) + "/" + DecimalText(port.dataBits) + port.parityStr +
           DecimalText(port.stopBits);
}

} // namespace

std::string FormatPacketReportLine(const PacketStatistics& stats, bool engineer)
{
    // The delay counts quarter seconds, so a packetDelay of 6 prints as 1.50.
    std::string line = RightAligned(DecimalText(stats.bytesPerPacket), 12) +
                       RightAligned(FixedText(0.25 * stats.packetDelay, 2), 13);
    for (double count : {stats.HostTx, stats.RemoteRx, stats.RemoteTx, stats.HostRx})
        line += RightAligned(FormatWholeNumber(count), 12);
    if (engineer) {
        // With HostTx 200, RemoteRx and RemoteTx 190 and HostRx 180, the three columns read
        // 95.000, 94.737 and 90.000.
        line += RightAligned(FixedText(Percent(stats.RemoteRx, stats.HostTx), 3), 9);
        line += RightAligned(FixedText(Percent(stats.HostRx, stats.RemoteTx), 3), 9);
        line += RightAligned(FixedText(Percent(stats.HostRx, stats.HostTx), 3), 10);
    }
    return line;
}

std::string PacketReportColumnHeader(bool engineer)
{
    std::string header = "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx";
    if (engineer) header += "    HtoR%    RtoH%  Overall%";
    return header;
}

std::string PacketReportHeaderBlock(const LocalDateTime& now, const classComm& host, const classComm& remote)
{
    return "Time       " + ReportTimeText(now) + "\r\n" + "Date       " + ReportDateText(now) + "\r\n" +
           "HostPort   " + PortFormat(host) + "\r\n" + "RemotePort " + PortFormat(remote) + "\r\n" +
           "HostHS     " + DecimalText(host.txModeValue) + "\r\n" + "RemoteHS   " + DecimalText(remote.txModeValue) +
           "\r\n";
}

} // namespace zelt
