// Scripted doubles of the UI services, so no test ever waits on a dialog. Each
// installs itself for its lifetime.
#pragma once

#include "core/busypointer.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/qtmessageservice.h"
#include "platform/screenmetrics.h"

#include <deque>
#include <string>
#include <vector>

namespace zelt::test {

// Records every dialog with its settings and answers as scripted: a chosen
// file name, or a cancel (also when nothing is scripted).
class ScriptedFileDialog : public FileDialogService {
public:
    struct Call {
        FileDialogKind kind;
        FileDialogSettings settings;
    };

    ScriptedFileDialog() { SetFileDialogService(this); }
    ~ScriptedFileDialog() override { SetFileDialogService(nullptr); }
    ScriptedFileDialog(const ScriptedFileDialog&) = delete;
    ScriptedFileDialog& operator=(const ScriptedFileDialog&) = delete;

    void Choose(const std::string& fileName, int filterIndex = 0)
    {
        answers.push_back(FileDialogResult{false, fileName, filterIndex});
    }
    void Cancel() { answers.push_back(FileDialogResult{}); }

    FileDialogResult Run(FileDialogKind kind, const FileDialogSettings& settings) override
    {
        calls.push_back(Call{kind, settings});
        if (answers.empty()) return FileDialogResult{};
        FileDialogResult answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Call> calls;
    std::deque<FileDialogResult> answers;
};

// A clipboard of its own.
class ScriptedClipboard : public ClipboardService {
public:
    ScriptedClipboard() { SetClipboardService(this); }
    ~ScriptedClipboard() override { SetClipboardService(nullptr); }
    ScriptedClipboard(const ScriptedClipboard&) = delete;
    ScriptedClipboard& operator=(const ScriptedClipboard&) = delete;

    void Clear() override
    {
        text.clear();
        log.push_back("clear");
    }
    void SetText(const std::string& newText) override
    {
        text = newText;
        log.push_back("set " + newText);
    }
    std::string GetText() override { return text; }

    std::string text;
    std::vector<std::string> log;
};

// Fixed twips per pixel, and (when set) one screen whose available area is
// `available`.
class FixedScreenMetrics : public ScreenMetrics {
public:
    explicit FixedScreenMetrics(double x = 15, double y = 15) : x_(x), y_(y) { SetScreenMetrics(this); }
    ~FixedScreenMetrics() override { SetScreenMetrics(nullptr); }
    FixedScreenMetrics(const FixedScreenMetrics&) = delete;
    FixedScreenMetrics& operator=(const FixedScreenMetrics&) = delete;

    double TwipsPerPixelX() const override { return x_; }
    double TwipsPerPixelY() const override { return y_; }
    QRect AvailableArea(const QRect& frame) const override
    {
        return available.isValid() ? available : ScreenMetrics::AvailableArea(frame);
    }

    QRect available;

private:
    double x_;
    double y_;
};

// Records the busy pointer's changes (true: busy, false: back to normal).
class RecordingBusyPointer {
public:
    RecordingBusyPointer()
    {
        SetBusyPointerHook([this](bool busy) { changes.push_back(busy); });
    }
    ~RecordingBusyPointer() { SetBusyPointerHook({}); }
    RecordingBusyPointer(const RecordingBusyPointer&) = delete;
    RecordingBusyPointer& operator=(const RecordingBusyPointer&) = delete;

    std::vector<bool> changes;
};

// Boxes queued from callbacks go to the Qt event loop, as in the program.
class EventLoopBoxes {
public:
    EventLoopBoxes() { SetMessagePoster(PostToEventLoop); }
    ~EventLoopBoxes() { SetMessagePoster({}); }
    EventLoopBoxes(const EventLoopBoxes&) = delete;
    EventLoopBoxes& operator=(const EventLoopBoxes&) = delete;
};

} // namespace zelt::test
