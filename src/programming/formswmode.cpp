/*
 * Brings the modem into the wanted code step by step: each step sends a command, sets the state
 * that decides how the next reply line is read, and arms one response timer. A banner sets a
 * running flag, and CheckRunningCode then closes with the result, starts an image from the boot
 * code, or resets the modem. An "OK" after a start leads back to the version request, so a code is
 * confirmed by its own banner and not by the "OK". Unloading, for whatever reason, is what hands
 * the result to the listeners.
 */
#include "programming/formswmode.h"

#include "comm/classcomm.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "core/textutil.h"
#include "programming/modemreading.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zelt {

namespace {
constexpr int kShortMs = 500;
constexpr int kLongMs = 4000;
// A code's entry in the wanted and running flags.
constexpr size_t Flag(int32_t code) { return static_cast<size_t>(code - ModemCode::kBoot); }
// The index is the code's distance from kBoot, so the codes have to stay within three consecutive
// numbers from kBoot on: the flag arrays hold three entries.
constexpr size_t kBootFlag = Flag(ModemCode::kBoot);
constexpr size_t kApplicationFlag = Flag(ModemCode::kApplication);
constexpr size_t kTestTuneFlag = Flag(ModemCode::kTestTune);
constexpr const char* kDesignText = "Starting ZELT Test and Tune Software...";

bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }
} // namespace

formSWMode::formSWMode()
{
    setObjectName(QStringLiteral("formSWMode"));
    SetCaption(QStringLiteral("Change Software Mode..."));
    label1 = new QLabel(this);
    label1->setAlignment(Qt::AlignCenter);
    label1->setMinimumWidth(300);
    Label2 = new QLabel(QStringLiteral("Press Esc to cancel"), this);
    Label2->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1);
    layout->addWidget(Label2);
    // The window holds only labels: it takes the keyboard focus itself when
    // activated, so that Esc reaches it.
    setFocusPolicy(Qt::StrongFocus);
    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
}

// --- listeners ---

bool formSWMode::RegisterForCodeSwitch(QObject* listener)
{
    // A QPointer turns null when its window is destroyed; such entries go first, so that the
    // returned value counts live listeners only.
    std::erase_if(listeners, [](const QPointer<QObject>& entry) { return entry.isNull(); });
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.emplace_back(listener);
    return !listeners.empty();
}

bool formSWMode::DeRegisterForCodeSwitch(QObject* listener)
{
    const auto it = std::find(listeners.begin(), listeners.end(), listener);
    // The null test matters: a destroyed listener's entry equals nullptr, so the search alone
    // could report one as registered.
    if (listener == nullptr || it == listeners.end()) return false;
    listeners.erase(it);
    return true;
}

void formSWMode::formClose() { Unload(); }

// --- life of the window ---

void formSWMode::Form_Load()
{
    ChildForm::Form_Load();
    running = {};
    result = ModemCode::kNone;
    state = kSwIdle;
    if (ModemCode::IsCode(currSwMode)) {
        wanted = {};
        wanted[Flag(currSwMode)] = true;
    }
    // Controls last for the whole run: back to their design values.
    label1->setText(QString::fromLatin1(kDesignText));
    timerResponse.SetInterval(kShortMs);
    timerResponse.SetEnabled(true);
    // Registered before RequestVersion sends the first "?", so that its reply finds this window
    // listening.
    PrimaryPort().RegisterForRxCrLf(*this, false);
    CenterOverMainWindow(*this);
    RequestVersion();
}

void formSWMode::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // clears `loaded` before the listeners hear of it
    if (cancel) return;
    timerResponse.SetEnabled(false);
    state = kSwIdle;
    ShowModemVersion(lastBanner);
    // A listener may deregister, or close this window, from its callback.
    const std::vector<QPointer<QObject>> snapshot = listeners;
    for (const QPointer<QObject>& listener : snapshot) {
        if (listener.isNull()) continue;
        // A direct call returns after the listener has run, so currSwMode still holds the wanted
        // code during the callbacks. The return value is ignored: a listener without this method
        // is passed over.
        QMetaObject::invokeMethod(listener.data(), "codeSwitchComplete", Qt::DirectConnection,
                                  Q_ARG(short, result));
    }
    currSwMode = ModemCode::kNone;
    PrimaryPort().DeRegisterForAll(*this);
}

void formSWMode::Form_Activate() { ForcePrimaryPortFormat(); }

void formSWMode::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so Esc counts with or without it. Ctrl+Esc closes too; with
    // Shift or Alt the key goes to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
        event->accept();
        Unload();
        return;
    }
    ChildForm::keyPressEvent(event);
}

// --- the steps ---

void formSWMode::SendLine(const std::string& text, const std::string& ending)
{
    PrimaryPort().SendString(text + ending, 1);
}

// Leaves the timer interval as the previous step set it: 500 ms after loading or after a caught
// boot code, 4000 ms after StartCode.
void formSWMode::RequestVersion()
{
    timerResponse.SetEnabled(false);
    label1->setText(QStringLiteral("Reading Modem Software Version..."));
    retries = 0;
    state = kSwVersionRequest;
    timerResponse.SetEnabled(true);
    SendModemCommand("?");
}

// The running flags add up during an opening, so the wanted code is tested before the boot flag.
// Example: the boot banner leads to "go 6"; when the application banner follows, both flags are
// set, and testing boot first would start the image again.
void formSWMode::CheckRunningCode()
{
    switch (currSwMode) {
    case ModemCode::kBoot:
        if (running[kBootFlag]) {
            result = ModemCode::kBoot;
            Unload();
        } else {
            ResetModem();
        }
        break;
    case ModemCode::kApplication:
    case ModemCode::kTestTune: {
        if (running[Flag(currSwMode)]) {
            result = static_cast<int16_t>(currSwMode);
            Unload();
        } else if (running[kBootFlag]) {
            StartCode(currSwMode == ModemCode::kApplication ? ModemCode::kApplicationImage
                                                            : ModemCode::kTestTuneImage);
        } else {
            ResetModem();
        }
        break;
    }
    default:
        break; // waits for Esc
    }
}

// The time-out of this step is part of the sequence, not a failure: if no boot banner has come
// after 4000 ms, timerResponse_Timer sends the characters that hold the modem in its boot code.
void formSWMode::ResetModem()
{
    timerResponse.SetEnabled(false);
    timerResponse.SetInterval(kLongMs);
    label1->setText(QStringLiteral("Resetting the Modem..."));
    state = kSwResetSent;
    retries = 0;
    SendLine("RESET!");
    timerResponse.SetEnabled(true);
}

void formSWMode::StartCode(int32_t image)
{
    timerResponse.SetEnabled(false);
    timerResponse.SetInterval(kLongMs);
    label1->setText(QStringLiteral("Starting the software..."));
    state = kSwStartSent;
    retries = 0;
    // The test-and-tune image is started by name; another image goes by its number, so
    // kApplicationImage gives "go 6".
    SendLine(image == ModemCode::kTestTuneImage ? std::string("go config") : "go " + std::to_string(image));
    timerResponse.SetEnabled(true);
}

// --- reply lines ---

void formSWMode::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    switch (state) {
    case kSwVersionRequest:
        BannerLine(line);
        break;
    case kSwResetSent:
        BootCaughtLine(line);
        break;
    case kSwStartSent:
        // Needs the whole cleaned line to be "OK"; anything else is ignored and leaves the
        // time-out running.
        if (line == "OK") {
            timerResponse.SetEnabled(false);
            // The port may still be at 115200 from catching the boot code. The started code is
            // first asked at 9600; the resends try the other rate.
            SetPrimaryRate(9600);
            RequestVersion();
        }
        break;
    default:
        break;
    }
}

void formSWMode::BannerLine(const std::string& line)
{
    // Other lines leave the timer running, so they neither end the wait nor count as an answer.
    if (!Contains(line, "Quarvonix")) return;
    timerResponse.SetEnabled(false);
    if (Contains(line, ModemCode::kApplicationBanner)) running[kApplicationFlag] = true;
    if (Contains(line, ModemCode::kTestTuneBanner)) running[kTestTuneFlag] = true;
    if (Contains(line, ModemCode::kBootBanner)) running[kBootFlag] = true;
    lastBanner = line;
    CheckRunningCode();
}

void formSWMode::BootCaughtLine(const std::string& line)
{
    // Reached only after "RESET!". It goes by the wanted flags and sends the start command itself,
    // without another version request in between.
    if (!Contains(line, ModemCode::kBootBanner)) return;
    timerResponse.SetEnabled(false);
    // The short time-out covers the wait for "OK" and also the version request that follows it.
    timerResponse.SetInterval(kShortMs);
    retries = 0;
    if (wanted[kTestTuneFlag]) {
        label1->setText(QStringLiteral("Starting Modem Test and Tune Software..."));
        state = kSwStartSent;
        SendLine("go config");
        timerResponse.SetEnabled(true);
    } else if (wanted[kApplicationFlag]) {
        label1->setText(QStringLiteral("Starting Modem Application Software..."));
        state = kSwStartSent;
        SendLine("go");
        timerResponse.SetEnabled(true);
    } else if (wanted[kBootFlag]) {
        // Boot code wanted: nothing is left to start. With the flag set, CheckRunningCode confirms
        // kBoot and closes, and the line is kept for the version display at unload.
        running[kBootFlag] = true;
        lastBanner = line;
        CheckRunningCode();
    }
}

// --- time-outs (also while another window is active) ---

void formSWMode::timerResponse_Timer()
{
    // Works as a one-shot: a case that wants another time-out has to enable the timer again.
    timerResponse.SetEnabled(false);
    switch (state) {
    case kSwVersionRequest:
        // The first "?" is not counted, so kMaxResends + 1 requests go out before this gives up.
        if (retries >= kMaxResends) {
            // Idle before the message is shown, so that a late banner no longer starts a step.
            state = kSwIdle;
            ShowMessage("ZELT Not Responding to Version Request!", MessageIcon::Critical);
            Unload();
            return;
        }
        // The running code may talk at the other rate: with 9600 or 115200
        // configured the resends go out at the other one.
        if (PrimaryPort().baudRate == 9600)
            SetPrimaryRate(115200);
        else if (PrimaryPort().baudRate == 115200)
            SetPrimaryRate(9600);
        timerResponse.SetEnabled(true);
        SendModemCommand("?");
        ++retries;
        break;
    case kSwResetSent:
        // Holds the restarting modem in its boot code; then waits for its
        // banner without a time-out (Esc ends the wait).
        SetPrimaryRate(115200);
        // The state stays kSwResetSent, so BootCaughtLine still takes the banner that follows.
        SendLine(std::string(22, 'a'), "\r\n");
        break;
    case kSwStartSent:
        // No "OK" came within 4000 ms after StartCode, or 500 ms after a caught boot code. The
        // result is still kNone, and the listeners get that.
        ShowMessage("Code Not starting...!", MessageIcon::Critical);
        Unload();
        break;
    default:
        break;
    }
}

} // namespace zelt
