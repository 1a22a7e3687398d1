// The ZMODEM sender and receiver as event-driven state machines. They never
// block and never wait: the owner hands them received bytes, tells them when
// the line took queued output and when their one timer ran out, and they
// answer through the link. Every wait has a time-out and every repeat counts
// against a retry limit, so a transfer always ends by itself: finished or
// failed.
#pragma once

#include "platform/zmodemfiles.h"
#include "platform/zmodemframes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::zmodem {

// Transfer status as the comm control reports it.
inline constexpr int16_t kStatusFinished = 0;
inline constexpr int16_t kStatusRunning = 7;
inline constexpr int16_t kStatusFailed = -1;

// What a transfer needs of the line and the clock.
class Link {
public:
    virtual ~Link() = default;
    // Queues bytes for the line; never blocks.
    virtual void Write(std::string_view bytes) = 0;
    // Bytes queued and not yet taken by the line.
    virtual size_t Queued() const = 0;
    // Drops the queued bytes (stale data after the receiver asked to resend).
    virtual void DiscardQueued() = 0;
    // (Re)starts the transfer's one timer; Stop cancels it.
    virtual void StartTimer(int milliseconds) = 0;
    virtual void StopTimer() = 0;
};

struct Options {
    // How long any wait lasts, and how many repeats in a row (time-outs, bad
    // frames, resend requests without progress) end the transfer.
    int timeoutMs = 10000;
    int retries = 10;
    // After the receiver's last frame (ZFIN), how long it waits for "OO" at
    // most (see FinishWaitMs).
    int finishMs = 1000;
    // Sender: the queued output it keeps the line supplied with.
    size_t window = 16384;
    // Subpacket size.
    size_t blockSize = 1024;
    // Receiver: ask the sender to escape control characters; sender: escape
    // them whatever the receiver asks.
    bool escapeControls = false;
    // Receiver: offer 32-bit CRCs.
    bool crc32 = true;
    // Receiver: the buffer size announced (0: the sender may stream).
    uint16_t receiverBuffer = 0;
};

// How long a receiver waits for the sender's closing "OO" on a line of the
// given speed: the line time of its ZFIN and of the "OO", and 100 ms for the
// sender to answer, at most a second. The "OO" only says goodbye: the files
// are saved by then. It does not always come: lrzsz's sz on a
// pseudo-terminal writes it and then flushes the line as it exits, which
// often throws it away before the far end can read it.
int FinishWaitMs(double bytesPerSecond);

struct Progress {
    std::string fileName;
    int64_t fileSize = -1; // -1 while not known
    int64_t bytesDone = 0;
};

class Transfer {
public:
    Transfer(Link& link, const Options& options);
    virtual ~Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    virtual void Start() = 0;
    // Bytes from the line.
    void Receive(std::string_view bytes);
    // The timer ran out.
    void Timeout();
    // The line took queued output.
    virtual void Writable() {}
    // The technician gives up: the peer is told with CANs.
    void Cancel();
    // The line is gone: nothing more is sent.
    void Abandon(const std::string& why);

    int16_t status() const { return status_; }
    bool running() const { return status_ == kStatusRunning; }
    const std::string& error() const { return error_; }
    const Progress& progress() const { return progress_; }

protected:
    virtual void OnHeader(const Header& header) = 0;
    virtual void OnData(std::string_view data, uint8_t end) = 0;
    // A header or subpacket that failed its checks.
    virtual void OnBadFrame(bool inData) = 0;
    virtual void OnTimeout() = 0;
    // True while the transfer wants the received bytes as they are.
    virtual bool TakesRawBytes() const { return false; }
    virtual void OnRawBytes(std::string_view) {}
    // The transfer ended (finished or failed): let go of files.
    virtual void OnEnd() {}

    void SendHex(const Header& header);
    void SendBinary(const Header& header);
    void SendSubpacket(std::string_view data, uint8_t end);
    void Arm() { link_.StartTimer(options_.timeoutMs); }
    void Arm(int milliseconds) { link_.StartTimer(milliseconds); }

    // A repeat or error: false, with the transfer failed and the peer told,
    // once the retry limit is passed.
    bool CountError(const std::string& what);
    void ResetErrors() { errors_ = 0; }
    // Ends the transfer as failed; with `tellPeer` the peer gets CANs first.
    void Fail(const std::string& why, bool tellPeer);
    void Finish();

    Link& link_;
    Options options_;
    Encoder encoder_;
    Reader reader_;
    bool crc32_ = false; // binary headers and subpackets use CRC-32
    Progress progress_;

private:
    int16_t status_ = kStatusRunning;
    std::string error_;
    int errors_ = 0;
};

// Sends one file.
class Sender : public Transfer {
public:
    // The file must be open.
    Sender(Link& link, const Options& options, std::unique_ptr<SourceFile> file);

    // Asks for the receiver's capabilities (ZRQINIT).
    void Start() override;
    void Writable() override;

private:
    enum class State { WaitInit, WaitPosition, Streaming, WaitAck, WaitEofAck, WaitFin };

    void OnHeader(const Header& header) override;
    void OnData(std::string_view, uint8_t) override {}
    void OnBadFrame(bool inData) override;
    void OnTimeout() override;
    void OnEnd() override { file_.reset(); }

    void SendFileHeader();
    void SendEof();
    void SendFin();
    // Starts (again) from the position the receiver asked for.
    void StreamFrom(uint32_t position);
    // Fills the line up to the window.
    void Pump();
    // Repeats what the current state last sent.
    void Repeat();
    std::string RepeatReason() const;
    // ZCRC: the CRC-32 of the file's first `count` bytes (0: all of it).
    void AnswerCrcRequest(uint32_t count);

    std::unique_ptr<SourceFile> file_;
    State state_ = State::WaitInit;
    uint32_t size_ = 0;
    uint32_t position_ = 0;      // next byte to queue
    uint32_t acked_ = 0;         // receiver buffer mode: last position acknowledged
    uint32_t lastRequest_ = 0;   // position of the last ZRPOS
    int sameRequests_ = 0;       // ZRPOS in a row without progress
    int finRepeats_ = 0;
    bool frameOpen_ = false;     // a ZDATA header went out and no subpacket ended the frame
    uint16_t receiverBuffer_ = 0;
    std::string block_;
    std::string out_;
};

// Receives files into a folder until the sender ends the session.
class Receiver : public Transfer {
public:
    Receiver(Link& link, const Options& options, std::string folder);

    // Opens the folder and announces the receiver (ZRINIT).
    void Start() override;
    // Names the files were saved under, in order.
    const std::vector<std::string>& savedFiles() const { return saved_; }

private:
    enum class State { WaitFile, Receiving, WaitOO };

    void OnHeader(const Header& header) override;
    void OnData(std::string_view data, uint8_t end) override;
    void OnBadFrame(bool inData) override;
    void OnTimeout() override;
    bool TakesRawBytes() const override { return state_ == State::WaitOO; }
    void OnRawBytes(std::string_view bytes) override;
    void OnEnd() override { file_.Discard(); }

    void SendInit();
    void AskPosition();
    void BeginFile(std::string_view info);
    void EndFile();

    std::string folderPath_;
    DownloadFolder folder_;
    IncomingFile file_;
    State state_ = State::WaitFile;
    uint8_t frameType_ = 0; // header whose subpackets are coming
    bool accepting_ = false;
    uint32_t position_ = 0;
    int oCount_ = 0;
    std::vector<std::string> saved_;
};

} // namespace zelt::zmodem
