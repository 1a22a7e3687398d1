// Hex text, byte images and big-endian packing as the modem speaks them.
//
// A byte image is an array of 16-bit elements holding one byte value each,
// passed as a span; indexes count from the span's first element. Stores outside
// the span are skipped, reads outside it give 0, so no outside text or count can
// reach memory that is not the caller's.
#pragma once

#include "core/corehelpers.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelt {

using ByteImage = std::span<int16_t>;
using ConstByteImage = std::span<const int16_t>;

// The hex readers and ToHex3/4/6 are in corehelpers.h.

// Each character as two hex digits and a blank.
std::string TextToHexDump(std::string_view text);

// Hex pairs out of free text; returns start + the number of values found
// (values whose index falls outside the image are counted, not stored).
int32_t HexTextToBytes(ByteImage image, std::string_view text, int32_t start);

// One line of a parameter file split at the delimiter; returns the index after
// the last item.
int SplitHexList(ByteImage image, std::string_view text, int start, std::string_view delimiter);
int SplitNumberList(std::span<double> values, std::string_view text, int start, std::string_view delimiter);

std::string JoinHexList(ConstByteImage image, int count, int start, std::string_view delimiter);
std::string JoinNumberList(std::span<const double> values, int count, int start, std::string_view delimiter);

// The element at the index, or 0 outside the image.
int16_t ImageElement(ConstByteImage image, int64_t index);

int PutWordBE(ByteImage image, int32_t value, int index);
int32_t GetWordBE(ConstByteImage image, int index);
int PutLongBE(ByteImage image, double value, int index);

} // namespace zelt
