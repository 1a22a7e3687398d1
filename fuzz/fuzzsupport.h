// What the fuzz targets share: the check that stops a run when a property
// fails, a reader of the fields at the front of an input, the cuts a stream is
// fed in, and a scratch folder for the targets that read and write files.
#pragma once

#include "comm/crlfsplitter.h"
#include "comm/rxtables.h"
#include "core/profile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// A failed property stops the run where it failed; libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            __builtin_trap();                                                                        \
        }                                                                                            \
    } while (0)

namespace zelt::fuzz {

// Where a decoder says its messages of one call ended: in the part it used, in
// order, and a call that filled the ring stopped right after its last one.
inline void CheckEnds(const MessageEnds& ends, int count, size_t used)
{
    for (int k = 0; k < count; ++k) {
        const size_t end = ends[static_cast<size_t>(k)];
        FUZZ_CHECK(end < used);
        FUZZ_CHECK(k == 0 || end > ends[static_cast<size_t>(k - 1)]);
    }
    FUZZ_CHECK(count < kRxRingSize || ends[kRxRingSize - 1] + 1 == used);
}

// Feeds a chunk to a decoder of a port's 32-slot ring until all of it is used,
// handing each completed slot to `take` in order; checks what the decoder
// answers on the way.
template <typename Decoder, typename Ring, typename Take>
void FeedRingDecoder(Decoder& decoder, Ring ring, std::string_view chunk, Take take)
{
    size_t offset = 0;
    while (offset < chunk.size()) {
        size_t used = 0;
        MessageEnds ends{};
        const int16_t result = decoder.Decode(chunk.substr(offset), used, ring, &ends);
        const int count = result >> 8;
        const int first = result & 255;
        FUZZ_CHECK(result >= 0 && count <= kRxRingSize && first < kRxRingSize);
        FUZZ_CHECK(count > 0 || result == 0);
        for (int k = 0; k < count; ++k) take(ring[static_cast<size_t>((first + k) & (kRxRingSize - 1))]);
        FUZZ_CHECK(used > 0 && used <= chunk.size() - offset);
        CheckEnds(ends, count, used);
        offset += used;
    }
}

// Feeds a chunk to a CR/LF splitter until all of it is used, handing each
// completed line to `take` in order; checks what the splitter answers.
template <typename Take>
void FeedCrLfSplitter(CrLfSplitter& splitter, std::string_view chunk, Take take)
{
    size_t offset = 0;
    while (offset < chunk.size()) {
        size_t used = 0;
        MessageEnds ends{};
        const std::string_view rest = chunk.substr(offset);
        const int16_t result = splitter.Decode(rest, used, &ends);
        const int count = result >> 8;
        const int first = result & 255;
        FUZZ_CHECK(result >= 0 && count <= CrLfSplitter::kRingSize && first < CrLfSplitter::kRingSize);
        FUZZ_CHECK(count > 0 || result == 0);
        for (int k = 0; k < count; ++k) take(splitter.Line(first + k));
        FUZZ_CHECK(used > 0 && used <= rest.size());
        CheckEnds(ends, count, used);
        // A line ends at its CR or LF.
        for (int k = 0; k < count; ++k) {
            const char end = rest[ends[static_cast<size_t>(k)]];
            FUZZ_CHECK(end == '\r' || end == '\n');
        }
        offset += used;
    }
}

// Reads an input from the front: fixed-size fields first, then the rest.
// Fields past the end read as 0, so every input is usable.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}

    uint8_t Byte()
    {
        if (bytes_.empty()) return 0;
        const auto b = static_cast<uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    // Little-endian.
    uint16_t Word()
    {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    uint32_t Long()
    {
        const uint32_t low = Word();
        return low | static_cast<uint32_t>(Word()) << 16;
    }

    std::string_view Take(size_t n)
    {
        const std::string_view taken = bytes_.substr(0, n);
        bytes_.remove_prefix(taken.size());
        return taken;
    }
    std::string_view Rest()
    {
        const std::string_view rest = bytes_;
        bytes_ = {};
        return rest;
    }
    size_t Left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// Where a stream is cut before it is fed to a decoder piece by piece: a count
// byte (255: one byte at a time, else its low four bits are the number of
// cuts), then two bytes per cut, each an offset (little-endian) taken modulo
// the stream's length + 1.
struct CutPlan {
    bool byteAtATime = false;
    std::vector<uint16_t> offsets;
};

inline CutPlan ReadCutPlan(InputReader& in)
{
    CutPlan plan;
    const uint8_t count = in.Byte();
    if (count == 255) {
        plan.byteAtATime = true;
        return plan;
    }
    for (int k = 0; k < (count & 15); ++k) plan.offsets.push_back(in.Word());
    return plan;
}

// The pieces of the stream in order; empty pieces (two cuts at one place) are
// kept, since a decoder may be handed an empty chunk too.
inline std::vector<std::string_view> Pieces(std::string_view stream, const CutPlan& plan)
{
    std::vector<std::string_view> pieces;
    if (plan.byteAtATime) {
        for (size_t i = 0; i < stream.size(); ++i) pieces.push_back(stream.substr(i, 1));
        return pieces;
    }
    std::vector<size_t> cuts;
    for (uint16_t offset : plan.offsets) cuts.push_back(offset % (stream.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    size_t from = 0;
    for (size_t cut : cuts) {
        pieces.push_back(stream.substr(from, cut - from));
        from = cut;
    }
    pieces.push_back(stream.substr(from));
    return pieces;
}

// A folder of this process's own under the temporary folder ($TMPDIR, else
// /tmp), made on first use and removed with everything in it when the
// process ends normally.
inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "zelt-fuzz-XXXXXX").string();
        if (ec || mkdtemp(pattern.data()) == nullptr) {
            std::perror("zelt fuzz: no scratch folder");
            std::abort();
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

// Empties a folder (its subfolders too) and leaves the folder itself.
inline void ClearFolder(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// Drops the settings layer's parsed copies when an input ends, so that an
// input leaves the heap as it found it: a copy kept for the next lookup
// would otherwise look like a leak to libFuzzer, which then runs the input
// again to look for one.
struct ParsedFilesDroppedAtEnd {
    ParsedFilesDroppedAtEnd() = default;
    ParsedFilesDroppedAtEnd(const ParsedFilesDroppedAtEnd&) = delete;
    ParsedFilesDroppedAtEnd& operator=(const ParsedFilesDroppedAtEnd&) = delete;
    ~ParsedFilesDroppedAtEnd() { ForgetParsedFiles(); }
};

// Writes the bytes to a file in the scratch folder and answers its path.
inline std::string WriteScratchFile(const std::string& name, std::string_view bytes)
{
    const std::string path = ScratchFolder() + "/" + name;
    // Plain calls: no stdio buffer is made for every input.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (fd < 0 || done < bytes.size() || close(fd) != 0) {
        std::perror("zelt fuzz: cannot write a scratch file");
        std::abort();
    }
    return path;
}

} // namespace zelt::fuzz
