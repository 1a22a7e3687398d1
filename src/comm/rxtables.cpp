/*
 * Gives the shared decoded-message tables their single definition; records start zeroed or empty.
 */
#include "comm/rxtables.h"

namespace zelt {

std::array<RxMessage, kRxTableSize> RxMessageTable;
std::array<RxMessageRS485, kRxTableSize> RxMessageRS485Table;
std::array<RxVkpMessage, kRxTableSize> RxVkpMessageTable;
std::array<RxSRecord, kRxTableSize> RxSRecordTable;

} // namespace zelt
