/*
 * Converts between text and arrays, one byte value per 16-bit element or one double per element,
 * and reads and writes big-endian words and longs in the byte arrays. Element access goes through
 * Store and Read, which check the index, so a position outside the array is dropped on writing and
 * reads as zero. The two list splitters share SplitList and the two joiners share JoinList, each
 * passing in only how one item is stored or formatted. The functions that write into an array
 * return the index after what they consumed, so a caller can pass it on as the next start.
 */
#include "core/hexcodec.h"

#include "core/localeinfo.h"
#include "core/numtext.h"

#include <cmath>

namespace zelt {

namespace {

int DigitOf(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

template <typename T>
bool InRange(std::span<T> a, int64_t i)
{
    return i >= 0 && i < static_cast<int64_t>(a.size());
}

template <typename T>
void Store(std::span<T> a, int64_t i, T v)
{
    // The index is 64-bit so that callers can add to an int start without overflow before the
    // check is made.
    if (InRange(a, i)) a[static_cast<size_t>(i)] = v;
}

template <typename T>
T Read(std::span<const T> a, int64_t i)
{
    return InRange(a, i) ? a[static_cast<size_t>(i)] : T{};
}

// Floored remainder of a whole number held in a double: bytes of the two's complement.
int LowByte(double wholeValue)
{
    if (!std::isfinite(wholeValue)) return 0;
    // fmod keeps the sign of its operand, so a negative remainder is moved up by 256: -2 gives
    // 254, the low byte of its two's complement.
    double r = std::fmod(wholeValue, 256.0);
    if (r < 0) r += 256.0;
    return static_cast<int>(r) & 255;
}

// Walks the items of one delimited line: calls store(index, item) for each item
// until the index has passed the last element. Returns the index after the last item.
template <typename StoreItem>
int SplitList(std::string_view text, int start, std::string_view delimiter, int64_t upperBound, StoreItem store)
{
    int64_t index = start;
    if (text.empty()) return start;
    if (delimiter.empty()) {
        // No bound is checked here: the store callback must itself tolerate an index outside the
        // array, a negative start included.
        store(index, text);
        return static_cast<int>(index + 1);
    }
    size_t position = 0;
    size_t found = text.find(delimiter, position);
    if (found == std::string_view::npos) {
        store(index, text);
        return static_cast<int>(index + 1);
    }
    while (found != std::string_view::npos) {
        store(index, text.substr(position, found - position));
        ++index;
        position = found + delimiter.size();
        // Items past the end are not read: with 4 elements and start 2, "1,2,3,4" stores two items
        // and returns 4.
        if (index > upperBound) return static_cast<int>(index);
        found = text.find(delimiter, position);
    }
    // The text after the last delimiter is an item even when empty, so "5," counts as two.
    store(index, text.substr(position));
    return static_cast<int>(index + 1);
}

template <typename T, typename Format>
std::string JoinList(std::span<const T> a, int count, int start, std::string_view delimiter, Format format)
{
    std::string out;
    if (count <= 0) return out;
    int64_t last = static_cast<int64_t>(start) + count - 1;
    // Clipped at the array's end only: a negative start still yields items, formatted from zero,
    // for the positions before the first element.
    last = std::min<int64_t>(last, static_cast<int64_t>(a.size()) - 1);
    // Room for items of a few characters each, so that a long list is not
    // copied again and again as it grows.
    if (last >= start) out.reserve(static_cast<size_t>(last - start + 1) * (8 + delimiter.size()));
    for (int64_t i = start; i <= last; ++i) {
        if (i > start) out += delimiter;
        out += format(Read(a, i));
    }
    return out;
}

} // namespace

std::string TextToHexDump(std::string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        out += ByteToHex2(static_cast<unsigned char>(c));
        out += ' ';
    }
    return out;
}

// Two digits complete a byte, and a blank or comma completes one that has a single digit: "1 23,4"
// gives 01, 23, 04. Other characters are skipped without ending the byte, so "1x2" gives 12. The
// result counts bytes that fell outside the image too.
int32_t HexTextToBytes(ByteImage image, std::string_view text, int32_t start)
{
    int64_t count = 0;
    int digits = 0;
    int value = 0;
    int previous = -1; // no previous character at the start
    auto storeValue = [&] {
        Store<int16_t>(image, static_cast<int64_t>(start) + count, static_cast<int16_t>(value));
        ++count;
        digits = 0;
        value = 0;
    };
    for (char raw : text) {
        const char c = Upper(raw);
        const int d = DigitOf(c);
        if (d >= 0) {
            value = value * 16 + d;
            if (++digits == 2) storeValue();
        } else if ((c == ' ' || c == ',') && c != previous && digits == 1) {
            storeValue();
        }
        previous = c;
    }
    // An odd digit at the end becomes a byte of its own: "ABC" gives AB, 0C.
    if (digits == 1) storeValue();
    const int64_t end = static_cast<int64_t>(start) + count;
    return static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX));
}

int SplitHexList(ByteImage image, std::string_view text, int start, std::string_view delimiter)
{
    return SplitList(text, start, delimiter, static_cast<int64_t>(image.size()) - 1,
                     [&](int64_t index, std::string_view item) {
                         Store<int16_t>(image, index, static_cast<int16_t>(HexByteValue(item)));
                     });
}

int SplitNumberList(std::span<double> values, std::string_view text, int start, std::string_view delimiter)
{
    return SplitList(text, start, delimiter, static_cast<int64_t>(values.size()) - 1,
                     [&](int64_t index, std::string_view item) {
                         double v = 0;
                         // Text that is no number leaves its element unchanged but still uses up
                         // its index, so later items keep their places.
                         if (LocaleTextToDouble(item, v)) Store<double>(values, index, v);
                     });
}

std::string JoinHexList(ConstByteImage image, int count, int start, std::string_view delimiter)
{
    return JoinList<int16_t>(image, count, start, delimiter, [](int16_t v) { return ByteToHex2(v); });
}

std::string JoinNumberList(std::span<const double> values, int count, int start, std::string_view delimiter)
{
    return JoinList<double>(values, count, start, delimiter, [](double v) { return FormatWholeNumber(v); });
}

int16_t ImageElement(ConstByteImage image, int64_t index)
{
    return Read(image, index);
}

int PutWordBE(ByteImage image, int32_t value, int index)
{
    Store<int16_t>(image, index, static_cast<int16_t>((value >> 8) & 255));
    Store<int16_t>(image, static_cast<int64_t>(index) + 1, static_cast<int16_t>(value & 255));
    return index + 2;
}

int32_t GetWordBE(ConstByteImage image, int index)
{
    return Read(image, index) * 256 + Read(image, static_cast<int64_t>(index) + 1);
}

int PutLongBE(ByteImage image, double value, int index)
{
    // The whole value first (halves to even), then its bytes: rounding only the
    // last byte would turn 255.7 into 0, 0, 0, 0 instead of 0, 0, 1, 0.
    const double whole = std::isfinite(value) ? std::nearbyint(value) : 0;
    const int64_t i = index;
    // Floor, not truncation, carries the sign into the upper bytes: -2 / 16777216 floors to -1,
    // which LowByte turns into 255, so -2 is stored as 255, 255, 255, 254.
    Store<int16_t>(image, i, static_cast<int16_t>(LowByte(std::floor(whole / 16777216.0))));
    Store<int16_t>(image, i + 1, static_cast<int16_t>(LowByte(std::floor(whole / 65536.0))));
    Store<int16_t>(image, i + 2, static_cast<int16_t>(LowByte(std::floor(whole / 256.0))));
    Store<int16_t>(image, i + 3, static_cast<int16_t>(LowByte(whole)));
    return index + 4;
}

} // namespace zelt
