// The port object: one per serial port (PrimaryPort, SecondaryPort), the only
// driver of its comm control. It keeps the configured settings and the settings
// in force, opens and closes the port with a transmit mode, keeps the line
// states and counters, and derives the line's timing figures.
#pragma once

#include "comm/commcontrol.h"
#include "comm/crlfsplitter.h"
#include "comm/pendingtext.h"
#include "comm/srecord.h"
#include "comm/syncescframe.h"
#include "comm/ticktimer.h"
#include "comm/vkpframe.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

class CommClient;

// The twelve kinds of subscription, in declaration order. The first eight hold
// the port open.
enum class CommSubscription {
    DecodedData,
    DecodedDataRS485,
    VkpData,
    RawData,
    TxComplete,
    RxBreak,
    SRecord,
    RxCrLf,
    CtsChange,
    DcdChange,
    DsrChange,
    CtsTimeout,
};
inline constexpr size_t kCommSubscriptionCount = 12;

// Transmit and handshake modes 0 to 12; 2, 3, 9 and 10 key the transmitter
// with RTS and wait for CTS.
bool IsKeyedTxMode(int32_t mode);

// Counters stop here instead of wrapping.
inline constexpr double kCommCounterLimit = 4294967295.0;

// The most text that may wait to be sent on a port (held for DCD or CTS, or
// beyond what the control takes at once): 4 MiB, more than an hour of
// sending at 9600 baud and far beyond the longest line a window sends. A send
// that would make more wait is refused whole, with this reason.
inline constexpr size_t kPendingTxLimit = 4 * 1024 * 1024;
inline constexpr const char* kPendingTxFullText =
    "More than 4194304 bytes would wait to be sent; nothing of the text was sent.";

class classComm {
public:
    classComm();
    ~classComm();
    classComm(const classComm&) = delete;
    classComm& operator=(const classComm&) = delete;

    // Configured settings; a change takes effect at the next opening.
    bool comPortOpen = false;
    int16_t portNumber = 1;
    int16_t syncChar = 186;
    int16_t escChar = 218;
    bool dtrEnabled = false;
    int32_t baudRate = 9600;
    int16_t dataBits = 8;
    int16_t stopBits = 1;
    std::string parityStr = "n";
    int32_t txModeValue = 1;
    bool ignoreDCD = true;
    int16_t ipResponseInterval = 1000;
    int32_t vkpBaudRate = 9600;
    double dcdTimeoutTime = 1.5;
    double ctsTimeoutTime = 1.0;

    // Binding to the comm control and the polling timer: the control's events
    // and the timer's ticks drive the port object from then on. The port object
    // keeps references: both must outlive the binding (ReleaseCommCtrl ends it).
    void InitCommCtrl(CommControl& newCommCtrl, int16_t tmpID, int16_t tmpPortNumber, TickTimer& newTimerCtrl);
    void ReleaseCommCtrl();

    // Temporary line format and transmit mode while the port is open.
    void OverrideSettings(int32_t newBaudRate, bool tmpExtendedLengthMode, int16_t newDataBits, int16_t newStopBits,
                          const std::string& newParityStr);
    void RestoreSettings(bool tmpExtendedLengthMode);
    int32_t GetWorkingBaudRate() const { return workingBaudRate; }
    void OverrideHandshaking(int32_t newTxMode, bool tmpSimulatedVkpProtocol, int16_t tmpSimulatedVkpFunction);
    void RestoreHandshaking();
    int32_t GetWorkingTxMode() const { return workingTxMode; }

    // The cycle of VKP baud rates.
    int32_t FindNextVkpBaud();
    void SetVkpBaudRate(int32_t tmpBaudRate);
    void OverrideVkpSettings();

    // Opening and closing.
    bool OpenCommPort(bool doIpPreparation = false);
    void CloseCommPort();
    bool GetCommPortOpen() const { return comPortOpen; }
    void ResetPort();
    void ForceCommPortOpen(int32_t tmpTxModeVal, int32_t tmpBaudRate, int16_t tmpDataBits, int16_t tmpStopBits,
                           const std::string& tmpParityStr);
    // The state of the object's start and end: nothing pending, no subscriber,
    // counters cleared, port closed, forced settings released, no receive
    // burst or message under way.
    void ResetCommState();
    // True from the loss of the device while open until the port is opened
    // again or closed on purpose.
    bool GetCommPortLost() const { return portLost; }
    // A port whose device went away is opened again by the next send or
    // change of its settings (a window's activation), and by the polling tick
    // once a second, quietly, with the line format and transmit mode it had at
    // the loss; a mode the device cannot take is told as a failed override,
    // once per opening. False while the device is still away, and for a port
    // that was closed on purpose.
    bool ReopenLostPort();
    // Closes the port for a change of its configured settings (Port Settings
    // OK, Swap Comm Ports); ReopenAfterChange brings it back. While a file
    // transfer owns the port it stays open: the closing and the opening with
    // the new settings wait for the transfer's end.
    void CloseForChange();
    // Brings the port back after a change of its configured settings that
    // closed it first (Port Settings OK, Swap Comm Ports), with the settings
    // an opening now takes: a port that was open opens again (a failure told
    // as by OpenCommPort); one whose device was away, and one that was open
    // but cannot open now, is sought as a lost port, quietly. A port that was
    // closed on purpose stays closed.
    void ReopenAfterChange(bool wasOpen, bool wasLost);
    // Ticks between two looks of the polling tick for a lost device.
    static constexpr int16_t kLostDeviceLookTicks = 20;

    // Timing of the line format in force (the configured one while closed).
    double GetBytesPerSecond() const;
    int32_t GetMaxBytes2Tx() const;
    int16_t GetTxTimeInTicks(int16_t tmpBytesSent) const;
    // Bytes per second of a line format: baud / (start + data + stop + parity bits).
    static double BytesPerSecondOf(int32_t baud, int16_t data, int16_t stop, const std::string& parity);

    // Line states and counters: the lines read off and the counters 0 while closed.
    bool GetDCD() const { return comPortOpen && dcdLine; }
    bool GetCTS() const { return comPortOpen && ctsLine; }
    bool GetDSR() const { return comPortOpen && dsrLine; }
    bool GetRTS() const { return comPortOpen && rtsLine; }
    bool GetDTR() const { return comPortOpen && dtrLine; }
    double GetTxBytes() const { return comPortOpen ? txBytes : 0; }
    double GetRxBytes() const { return comPortOpen ? rxBytes : 0; }
    double GetFramingErrors() const { return comPortOpen ? framingErrors : 0; }
    double GetDribbleBytes() const { return comPortOpen ? dribbleBytes : 0; }
    bool ClearCommStats();
    void SetRtsSignal(bool tmpFlag);
    void SetDtrSignal(bool tmpFlag);
    // A pulse of the opposite state for tmpDelay seconds, processing events.
    void ToggleRtsSignal(float tmpDelay);
    void ToggleDtrSignal(float tmpDelay);

    // Subscriptions. A registration opens a closed port (closing it first when
    // asked); a window whose port cannot be opened is not added. The answer is
    // whether the window is in the list afterwards. A deregistration answers
    // whether the window was in the list, and closes the port when no data
    // subscriber is left and the port is not forced open.
    bool RegisterForDecodedData(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForDecodedData(CommClient& Frm);
    bool RegisterForDecodedDataRS485(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForDecodedDataRS485(CommClient& Frm);
    bool RegisterForVkpData(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForVkpData(CommClient& Frm);
    bool RegisterForRawData(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForRawData(CommClient& Frm);
    bool RegisterForTxComplete(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForTxComplete(CommClient& Frm);
    bool RegisterForRxBreak(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForRxBreak(CommClient& Frm);
    bool RegisterForSRecord(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForSRecord(CommClient& Frm);
    bool RegisterForRxCrLf(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForRxCrLf(CommClient& Frm);
    bool RegisterForCtsChange(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForCtsChange(CommClient& Frm);
    bool RegisterForDcdChange(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForDcdChange(CommClient& Frm);
    bool RegisterForDsrChange(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForDsrChange(CommClient& Frm);
    bool RegisterForCtsTimeout(CommClient& Frm, bool tmpClosePort1st = false);
    bool DeRegisterForCtsTimeout(CommClient& Frm);
    void DeRegisterForAll(CommClient& Frm);
    // Takes the client off the lists of every port object that has it.
    static void ForgetClient(CommClient& Frm);
    // True while a data subscriber is left; a forced port answers true too,
    // after its forced mode and format are applied again.
    bool AnyCommFormRegistered();

    // Sending. No call waits for the line: text beyond the free room of a
    // transmit chunk, or held back by DCD or CTS, stays pending and goes out
    // on the control's events and the polling ticks. The result is the number
    // of characters handed to the control during the call.
    int32_t SendString(const std::string& tmpStr, int32_t tmpTxMode);
    // SendString for a caller that needs to know whether the port took the
    // text: true when it was handed over or is held for the line, false when
    // the port is closed, too much waits to be sent, the control refused it
    // or a failed key dropped it.
    bool SendStringAccepted(const std::string& tmpStr, int32_t tmpTxMode);
    // Sends refused since the object was made (the port closed, too much
    // waiting, the control refused the text or a failed key dropped it): a
    // caller that sends through another operation compares it before and
    // after.
    uint32_t RefusedSends() const { return refusedSends; }
    // Why the last of them was refused, in one line ("Com Port 1 Not
    // Open!!", kPendingTxFullText, "Could Not Send Data For Com Port 1: "
    // and the control's reason).
    const std::string& LastRefusal() const { return lastRefusal; }
    // Byte values, the first `length` of them; a value outside 0..255 goes as
    // its low byte.
    int32_t SendBuffer(std::span<const int16_t> values, int32_t length, int32_t tmpTxMode);
    void SendCharacter(int16_t dataChar, int32_t tmpTxMode);
    void SendBreak(bool action);

    // A VKP frame of the data for the unit id (no letters for a negative id),
    // the function character and the port digit (none outside 0 to 9); the
    // frame is transparent when the data hold EOT or DLE. Sent with SendString.
    static std::string MessVkp(const std::string& srcStr, double srcID, int16_t srcFunc, int16_t srcPort);
    // The body of an S-record, without its letter and type: count, address
    // (2 bytes, or 3 when the data would pass address 65535), the first
    // messLen bytes of dataBuf (at most 252 or 251; elements beyond the buffer
    // count as 0) and the checksum, in upper-case hex.
    static std::string MessSRecord(int32_t tmpAddr, std::span<const int16_t> dataBuf, int16_t messLen);
    // Sync/escape frames in the port's character width (the data bits in
    // force), SYNC and ESC and length mode. `srcBuf` holds the opcode and then
    // the data, `messLen` values in all; the RS-485 form has four placeholders
    // after the opcode, which the addresses replace. The frame goes into
    // `dstBuf`, which must hold 2 x (messLen + 3) + 1 elements; the result is
    // the number of elements written, 0 (nothing written) when a buffer is too
    // small for `messLen` or `messLen` is below 1 (5 for RS-485). A message
    // longer than a frame carries is cut.
    int16_t MessSyncEsc(std::span<int16_t> dstBuf, std::span<const int16_t> srcBuf, int16_t messLen) const;
    int16_t MessSyncEscRS485(std::span<int16_t> dstBuf, int32_t dstAddr, std::span<const int16_t> srcBuf,
                             int16_t messLen) const;
    void SetExtendedLengthMode(bool tmpExtendedLengthMode) { extendedLengthMode = tmpExtendedLengthMode; }
    // The most values (opcode and data) one sync/escape frame carries in the
    // character width and length mode in force.
    int MaxSyncEscMessageLength() const { return MaxSyncEscMessage(FrameFormat()); }
    int16_t GetCompensatedSyncChar() const { return static_cast<int16_t>(FrameFormat().sync); }
    int16_t GetCompensatedEscChar() const { return static_cast<int16_t>(FrameFormat().esc); }

    // An opcode and its data sent as one frame: a sync/escape frame when
    // `dstAddr` is negative, else an RS-485 frame to that address. Integers go
    // high byte first, as two values (16 bits) or four (a long, 0 to 4294967295).
    void SendOpcodeOnlyMessage(int16_t tmpOpCode, int32_t tmpTxMode, int32_t dstAddr);
    void SendOpcodeAndByteMessage(int16_t tmpOpCode, int16_t tmpData, int32_t tmpTxMode, int32_t dstAddr);
    void SendOpcodeAndIntegerMessage(int16_t tmpOpCode, int32_t tmpData, int32_t tmpTxMode, int32_t dstAddr);
    void SendOpcodeAndLongMessage(int16_t tmpOpCode, double tmpData, int32_t tmpTxMode, int32_t dstAddr);
    // The first `dataLen` values of `tmpData`; the result is SendBuffer's. More
    // data than the message buffer holds (10239 values, 10235 for RS-485), or
    // more than `tmpData` has, sends nothing and gives 0.
    int16_t SendOpcodeAndDataMessage(int16_t tmpOpCode, std::span<const int16_t> tmpData, int16_t dataLen,
                                     int32_t tmpTxMode, int32_t dstAddr);

    // ZMODEM transfers, carried out by the comm control: these start them,
    // place the control's progress dialog over the main window and report the
    // transfer status (0 finished, 7 running, -1 failed). A transfer starts
    // whatever the port's state; text pending stays pending.
    //
    // A transfer started here owns the port while it runs: every other send
    // is refused before it touches the line, the queue or a wait, and a change
    // of the line's format, handshaking or modem lines (a window's override or
    // restore, a signal set, Port Settings OK) waits for the transfer's end,
    // when the last one asked is applied. The end is seen by the polling tick
    // and by GetZmodemStatus.
    void ZmodemUpload(const std::string& uploadFilename);
    void ZmodemDownload(const std::string& downloadFilename);
    int16_t GetZmodemStatus();
    void SetZmodemDialogBox(bool show, bool modal);
    // Kept for callers; they do nothing.
    void SetZmodemStatus(int16_t statusFlag);
    void SetZmodemXferFilename(const std::string& text);

    // The COM port numbers a port can have.
    static constexpr int16_t kLowestPortNumber = 1;
    static constexpr int16_t kHighestPortNumber = 255;

    // The port's section of the settings file. False when the section's "Comm
    // Port" is no port number 1 to 255: the port keeps its number then (the
    // other keys are read all the same).
    bool RestoreClassParameters(const std::string& Filename, const std::string& sectionName);
    void SaveClassParameters(const std::string& Filename, const std::string& sectionName);

private:
    friend struct classCommTestPeer;

    CommControl& Ctrl() const;
    // Fails, with the transfer's reason, while a transfer this object started
    // runs on the open port. The first look that finds it ended applies what
    // was asked of the line meanwhile.
    CommStatus LineFreeOfTransfer();
    void ApplyWhatWaitedForTheTransfer();
    // A send refused because a transfer owns the port: counted, told with the
    // transfer's reason; held text that was going out again stays held.
    void RefuseForTransfer(const std::string& text, const CommStatus& why);
    // The line's format, output lines and handshaking as the port object sets
    // them: while a transfer owns the port they wait for its end.
    CommStatus SetLineSettings(const std::string& text);
    CommStatus SetLineRts(bool on);
    CommStatus SetLineDtr(bool on);
    CommStatus SetLineHandshaking(int handshaking);
    CommStatus ApplyTxMode(int32_t mode);
    // Sets RTS and handshaking as the working mode has them.
    void ApplyWorkingModeRtsAndHandshaking();
    // A message under "Com Port Error" with an exclamation icon and OK.
    void ShowPortMessage(const std::string& text) const;
    // The same message shown from the event loop once the caller (a tick, a
    // port's event) has returned; the same one waiting is not queued twice.
    void QueuePortMessage(const std::string& text) const;
    // The lead, the port number, CR LF and the control's error text.
    void ShowPortError(const std::string& lead, const std::string& error) const;
    // A send refused, and why.
    void RefuseSend(std::string reason);
    std::string NotOpenText() const;
    std::string SendFailureText(const std::string& error) const;
    // A send refused for the control's error: counted, and told in a box.
    void RefuseAndTell(const std::string& error);
    // XferDialogLeft and XferDialogTop from the main window's size and the dialog's.
    void PlaceZmodemDialog();
    void ChangeSettings(int32_t newBaudRate, bool tmpExtendedLengthMode, int16_t newDataBits, int16_t newStopBits,
                        const std::string& newParityStr, const std::string& failureLead);
    // Applies the mode when the port is open and it is not the mode in force;
    // the failure, if any (nothing applied: success).
    CommStatus ChangeTxMode(int32_t newTxMode);
    void ReForceVkpBaud();
    void BuildVkpBaudList();
    int32_t GetTxChunkSize() const;
    float GetTxTailDelay() const;
    void SetOutputLine(bool rts, bool on);
    void ToggleOutputLine(bool rts, float delay);

    bool Register(CommSubscription kind, CommClient& Frm, bool tmpClosePort1st);
    bool DeRegister(CommClient& Frm, CommSubscription kind);
    // Keeps the list of the port objects that exist (for ForgetClient).
    static void NoteLivePort(classComm* port, bool alive);
    std::vector<CommClient*>& Subscribers(CommSubscription kind)
    {
        return subscribers[static_cast<size_t>(kind)];
    }

    // Calls each subscriber of the kind in list order. The live count is checked
    // before each call, so a window that deregisters during its callback only
    // shortens the pass; a callback that throws is ignored.
    template <typename Call>
    void ForEachSubscriber(CommSubscription kind, Call call)
    {
        const std::vector<CommClient*>& list = Subscribers(kind);
        for (size_t i = 0; i < list.size(); ++i) {
            try {
                call(*list[i]);
            } catch (...) {
            }
        }
    }

    // The comm control's events and the polling tick.
    void commCtrl_OnComm(int eventCode);
    void timerCtrl_Timer();
    void ProcessTxComplete();
    // The control closed itself because its device went away: the port is
    // recorded closed, its pending text and waits dropped, and the loss told
    // once: as a failed send when text was on its way, else by the control's
    // own words. Sends while the device stays away are refused with the
    // closed port's message once.
    void PortLost(const std::string& error);
    // The line format and transmit mode in force, as windows asked them.
    struct WorkingSettings {
        int32_t baud;
        int16_t data;
        int16_t stop;
        std::string parity;
        int32_t mode;
    };
    WorkingSettings Working() const;
    void TakeWorking(const WorkingSettings& settings);
    // Puts the format and mode back on a port that has just opened with
    // others; a mode the device cannot take is told as a failed override.
    void ReapplyWorking(const WorkingSettings& settings);
    // OpenCommPort; a quiet opening shows no message when it fails.
    bool OpenPort(bool quiet);
    // The line format and transmit mode an opening takes: the forced ones
    // while forced open, else the configured ones.
    void TakeOpeningSettings();
    // What a port that opens takes from no earlier line: the receive
    // threshold back at 1 with no burst counting down (a burst is under way
    // exactly while the threshold is raised), and no message under way in
    // any decoder (its start came on the line before).
    void ResetReceiveState();
    // The polling tick's look for a lost device: every kLostDeviceLookTicks
    // ticks, a reopening whose boxes are queued, not shown inside the tick.
    void LookForLostDevice();
    // "Could Not Override Handshaking For Com Port N", once per opening.
    void TellOverrideFailure(const CommStatus& status);
    // Follows an input line: reports a change to the kind's subscribers, then
    // keeps the new state. A failed reading changes nothing.
    void FollowInputLine(const CommReading<bool>& reading, bool& line, CommSubscription kind,
                         void (CommClient::*callback)(bool));
    // Takes every received character, counts it and dispatches it.
    void TakeReceivedText();
    // Waits for the driver's output queue to empty (at most 200 polls 5 ms
    // apart), then the tail delay when it was already empty at the first look.
    void DrainOutputQueue();
    // Drops RTS after a keyed send; `handshaking` is set after it unless negative.
    void DropKeyedRts(int handshaking);

    // The receive dispatch: the raw subscribers, then the messages of each
    // kind that has subscribers. A chunk's messages reach the windows in the
    // order in which they end in it, whatever their kind; messages that end
    // on the same character go in this order of kinds: sync/escape, RS-485,
    // VKP, CR/LF, S-record.
    void ProcessRx(const std::string& text);
    // The kinds of decoded message, in that order.
    enum RxKind : uint8_t { kRxSyncEsc, kRxSyncEscRS485, kRxVkp, kRxCrLf, kRxSRecord, kRxKinds };
    // The messages of one decoder call, kept for their delivery.
    struct RxBatch;
    // A decoder takes a chunk, stops after a ring's worth (32) of messages, and
    // tells how many characters it used and, when asked, where each message
    // ended; it answers 0 or 256 x the count + the ring position of the first
    // new message.
    int16_t Decode(RxKind kind, std::string_view chunk, size_t& used, MessageEnds* ends);
    // Runs one kind's decoder over the whole chunk: after each batch of
    // messages is delivered, the rest of the chunk is fed again, so none is lost.
    void RunDecoder(RxKind kind, std::string_view text);
    // The decoders of several kinds over the whole chunk, their messages
    // delivered in the order in which they end; each batch is delivered whole
    // before its decoder is fed again, so no ring slot is used twice meanwhile.
    void RunDecodersInOrder(std::span<const RxKind> kinds, std::string_view text);
    int16_t DecodeSyncEsc(std::string_view chunk, size_t& used, MessageEnds* ends = nullptr);
    int16_t DecodeSyncEscRS485(std::string_view chunk, size_t& used, MessageEnds* ends = nullptr);
    int16_t DecodeVkp(std::string_view chunk, size_t& used, MessageEnds* ends = nullptr);
    int16_t DecodeCrLf(std::string_view chunk, size_t& used, MessageEnds* ends = nullptr)
    {
        return crLfSplitter.Decode(chunk, used, ends);
    }
    int16_t DecodeSRecord(std::string_view chunk, size_t& used, MessageEnds* ends = nullptr);
    // A batch is copied when it is decoded, and each record is put back in its
    // slot just before each call, so a dispatch nested in a callback cannot
    // change a record that is still to be delivered.
    void KeepBatch(RxKind kind, int first, int count, RxBatch& batch);
    // Message k of a kept batch to the kind's subscribers.
    void DeliverKept(RxKind kind, RxBatch& batch, int k);
    // Keeps and delivers `count` new messages from ring position `first` on.
    void DeliverBatch(RxKind kind, int first, int count);
    void DeliverDecodedDataRS485(int first, int count) { DeliverBatch(kRxSyncEscRS485, first, count); }
    void DeliverVkpData(int first, int count) { DeliverBatch(kRxVkp, first, count); }

    SyncEscFormat FrameFormat() const
    {
        return MakeSyncEscFormat(workingDataBits, syncChar, escChar, extendedLengthMode);
    }
    // Builds the message's frame and sends it.
    int32_t SendFramedMessage(std::span<const int16_t> message, int32_t tmpTxMode, int32_t dstAddr);
    // Runs a sync/escape decoder on the port's half of its table and adds what
    // it counted to the dribble count.
    template <typename Record>
    int16_t RunSyncEscDecoder(SyncEscDecoder<Record>& decoder, std::array<Record, kRxTableSize>& table,
                              std::string_view chunk, size_t& used, MessageEnds* ends);

    int32_t SendKeyed(const std::string& text);
    int32_t TransmitChunk(const std::string& text);
    // TransmitChunk on what is pending, handed over in place. When the control
    // refuses it, only the first `keptWhenRefused` characters stay pending,
    // cut before the refusal is told (its box lets the event loop run).
    int32_t TransmitPending(size_t keptWhenRefused = std::string::npos);
    // Text held for DCD or CTS goes out again when the wait ends: keyed with
    // SendKeyed, else with SendString and the held mode. A refusal keeps it
    // pending: it was reported taken when it was held.
    void ResendHeld(bool keyed);
    void ClearPendingTx() { pendingTxStr.clear(); }
    void AppendPendingTx(const std::string& text) { pendingTxStr.Append(text); }
    std::string TakePendingTx() { return pendingTxStr.Take(); }
    bool ContinuePendingTx();
    // A time-out in seconds as polling ticks: 20 a second, halves to even, at
    // least one tick.
    static int32_t TimeoutTicks(double seconds);

    static void AddToCounter(double& counter, int32_t count);
    void AddTxBytes(int32_t count) { AddToCounter(txBytes, count); }
    void AddRxBytes(int32_t count) { AddToCounter(rxBytes, count); }
    void AddFramingErrors(int32_t count) { AddToCounter(framingErrors, count); }
    void AddDribbleBytes(int32_t count) { AddToCounter(dribbleBytes, count); }

    CommControl* commCtrl = nullptr;
    TickTimer* timerCtrl = nullptr;
    int16_t portIndex = 0;
    int16_t slotBase = 0;

    // The settings in force while open.
    int32_t workingBaudRate = 0;
    int16_t workingDataBits = 0;
    int16_t workingStopBits = 0;
    std::string workingParityStr;
    int32_t workingTxMode = 0;
    bool workingIgnoreDCD = false;

    bool extendedLengthMode = false;
    bool simulatedVkpProtocol = false;
    int16_t simulatedVkpFunction = 0;
    std::array<int32_t, 3> vkpBaudList{9600, 19200, 38400};
    int16_t vkpBaudIndex = 0;

    double bytesPerSecond = 0;
    int32_t txChunkSize = 0;

    bool portLost = false;
    // A device without modem control lines fails every override (and every
    // restore) of the transmit mode the same way: each is told once per
    // opening of the device.
    bool overrideFailureTold = false;
    bool restoreFailureTold = false;
    // The closed port's message was shown since the loss.
    bool lostRefusalTold = false;
    // Polling ticks since the loss or the last look for the device.
    int16_t lostDeviceTicks = 0;
    // Text was handed to the control and its drain not yet reported.
    bool txUndrained = false;
    // A transfer was started here and was not yet seen to end.
    bool transferOnLine = false;
    // What was asked of the line while the transfer owned it, the last ask
    // of each; and a change that closes and opens the port again.
    struct WaitingLine {
        std::optional<std::string> settings;
        std::optional<bool> rts;
        std::optional<bool> dtr;
        std::optional<int> handshaking;
    };
    WaitingLine waitingLine;
    bool reopenAfterTransfer = false;
    bool forcedOpen = false;
    int32_t forcedTxMode = 1;
    int32_t forcedBaudRate = 9600;
    int16_t forcedDataBits = 8;
    int16_t forcedStopBits = 1;
    std::string forcedParityStr = "n";

    bool rtsLine = false;
    bool dtrLine = false;
    bool dcdLine = false;
    bool dsrLine = false;
    bool ctsLine = false;
    std::array<std::vector<CommClient*>, kCommSubscriptionCount> subscribers;

    PendingText pendingTxStr;
    int32_t pendingTxMode = 0;
    int32_t dcdWaitTicks = 0;
    int32_t ctsWaitTicks = 0;
    int32_t ctsBusyTicks = 0;
    // Sends refused since the object was made: the port closed, too much
    // waiting, the control refused the text or a failed key dropped it.
    uint32_t refusedSends = 0;
    std::string lastRefusal;

    // ResendHeld is under way.
    bool resendingHeld = false;
    // RTS was raised for a keyed send and has not dropped since.
    bool keyedSendActive = false;

    int16_t rxBurstTicks = 0;
    float lastRxTime = 0;
    CrLfSplitter crLfSplitter;
    VkpDecoder vkpDecoder;
    SRecordDecoder sRecordDecoder;
    SyncEscDecoder<RxMessage> syncEscDecoder;
    SyncEscDecoder<RxMessageRS485> syncEscRS485Decoder;

    double txBytes = 0;
    double rxBytes = 0;
    double framingErrors = 0;
    double dribbleBytes = 0;
};

// Runs `send`, which sends through the port; true when the port refused none
// of it. A caller shows or counts a send only when the port took it.
template <typename Send>
bool PortTookSend(classComm& port, Send send)
{
    const uint32_t refusedBefore = port.RefusedSends();
    send();
    return port.RefusedSends() == refusedBefore;
}

// The two port objects, created on first use and kept for the whole run.
classComm& PrimaryPort();
classComm& SecondaryPort();

} // namespace zelt
