// The packet test report: a header block in engineering mode, a column header
// and one line of counters per test or per stored cell of a multiple test.
#pragma once

#include "core/wallclock.h"
#include "linkpacket/packettestengine.h"

#include <string>

namespace zelt {

class classComm;

// One result line (without CR LF): the columns right-aligned to their
// widths, 73 characters, or 101 with the three percentages of engineering mode.
std::string FormatPacketReportLine(const PacketStatistics& stats, bool engineer);

// The column header (without CR LF) that stands over those lines.
std::string PacketReportColumnHeader(bool engineer);

// The six lines of engineering mode, each ending in CR LF: the time, the date
// and the two ports' configured line formats and transmit modes.
std::string PacketReportHeaderBlock(const LocalDateTime& now, const classComm& host, const classComm& remote);

} // namespace zelt
