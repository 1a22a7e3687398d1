/*
 * Runs a link test with a remote unit: it requests a batch of blocks at 9600 baud, switches the
 * port to the link rate when the acknowledgement comes, counts the block lines and returns to 9600
 * baud for the next request. linkTestState is shared by the receive callbacks, the two timers and
 * the buttons, and decides what each of them may do. Reading the unit's parameters comes first and
 * leads to the idle state, from which a test can start. A Start pressed outside idle is remembered
 * and carried out by EndLinkTestPort.
 */
#include "linkpacket/formlinktst.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/settingsfile.h"
#include "core/wait.h"
#include "linkpacket/linktestdata.h"
#include "model/alarmfilter.h"
#include "model/configrecord.h"
#include "model/configv1record.h"
#include "model/k58import.h"
#include "model/conversions.h"
#include "shell/editorcontrols.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelt {

namespace {

// Ten characters just hold the largest count, 4294967295. A count of 0 sets no end of its own: the
// test then runs until it is paused or a counter reaches kCountLimit.
constexpr BoxDesign kBlocksBox{.numType = DecimalLong, .numMin = 0, .numMax = 4294967295.0, .maxLength = 10,
                               .text = "0", .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 100,
                               .stepCtrlPageUpDn = 1000};
constexpr int32_t kRequestBaud = 9600;
constexpr int kTickMs = 500;
constexpr int kQuickNextMs = 25;
// One step of the delay bar: its top position, 240, stands for 120000 ms, the 120.0 S its label is
// made wide enough for.
constexpr int kBlockDelayStepMs = 500;
constexpr double kRequestSettleSeconds = 0.1;
// Either counter stops the test here.
constexpr double kCountLimit = 2147483647.0;
constexpr const char* kUnknownRate = "The radio link rate of the unit is not known: its parameters could not be read,"
                                     " and the loaded parameter file gives no link rate."
                                     "\r\nThey are read again now; press Start once they have been read.";

// A number box's or list's text as a number; false when it is none.
bool NumberOfText(const QString& text, double& value)
{
    return LocaleTextToDouble(text.toLatin1().toStdString(), value);
}

} // namespace

formLinkTst::formLinkTst()
{
    setObjectName(QStringLiteral("formLinkTst"));
    SetCaption(QStringLiteral("Offline Link Test"));
    SetPositionIn16Bits(true);
    BuildControls();
    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
    timerTestTx.SetOnTimer([this] { timerTestTx_Timer(); });
}

formLinkTst::~formLinkTst()
{
    // A parameter read may still be under way when the form goes, and the reader must not be left
    // with a reference to it.
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
}

void formLinkTst::BuildControls()
{
    frameRadioModemSource = NewNamedFrame(this, "frameRadioModemSource", "Remote Select:");
    textLocalId = NewNumberBox(frameRadioModemSource, QStringLiteral("textLocalId"), kLongIdBoxDesign);
    textLocalId->SetLocked(true);
    textLocalShortId = NewShortIdBox(frameRadioModemSource, "textLocalShortId");
    comboFilterIDs = NewUnitIdCombo(frameRadioModemSource, "comboFilterIDs");
    comboFilterIDs->setToolTip(QStringLiteral("Decimal Long Field"));
    textRemoteShortId = NewShortIdBox(frameRadioModemSource, "textRemoteShortId");

    auto* ids = new QGridLayout(frameRadioModemSource);
    ids->addWidget(NewBuddyLabel(frameRadioModemSource, "&Local ID:", BuddyOf(textLocalId)), 0, 0);
    ids->addWidget(textLocalId, 0, 1);
    ids->addWidget(new QLabel(QStringLiteral("Short ID:"), frameRadioModemSource), 0, 2);
    ids->addWidget(textLocalShortId, 0, 3);
    ids->addWidget(NewBuddyLabel(frameRadioModemSource, "&Remote ID:", comboFilterIDs), 1, 0);
    ids->addWidget(comboFilterIDs, 1, 1);
    ids->addWidget(new QLabel(QStringLiteral("Short ID:"), frameRadioModemSource), 1, 2);
    ids->addWidget(textRemoteShortId, 1, 3);
    ids->setColumnStretch(1, 1);

    valtrixOfBlocks = NewNumberBox(this, QStringLiteral("valtrixOfBlocks"), kBlocksBox);
    MakeDragBox(valtrixOfBlocks);
    scrollBlockSize = NewScroll(this, "scrollBlockSize", 1, 200, 10, 10);
    scrollBlockSize->setMinimumWidth(160);
    labelBlockSize = NewValueLabel(this, "labelBlockSize", "10");
    // Room for the widest value the bar can give, so the layout does not shift while the bar
    // moves.
    labelBlockSize->setMinimumWidth(labelBlockSize->fontMetrics().horizontalAdvance(QStringLiteral("200")) + 8);
    scrollBlockDelay = NewScroll(this, "scrollBlockDelay", 0, 240, 10, 0);
    scrollBlockDelay->setMinimumWidth(160);
    labelBlockDelay = NewValueLabel(this, "labelBlockDelay", "0.0 S");
    labelBlockDelay->setMinimumWidth(labelBlockDelay->fontMetrics().horizontalAdvance(QStringLiteral("120.0 S")) + 8);
    labelBlocksTxed = NewValueLabel(this, "labelBlocksTxed", "0");
    labelBlocksRxed = NewValueLabel(this, "labelBlocksRxed", "0");
    labelLinkQuality = NewValueLabel(this, "labelLinkQuality", "0.000 %");
    for (QLabel* label : {labelBlocksTxed, labelBlocksRxed, labelLinkQuality})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("2147483647")) + 8);

    auto* test = new QGridLayout;
    test->addWidget(NewBuddyLabel(this, "# of Bloc&ks to Send:", BuddyOf(valtrixOfBlocks)), 0, 0);
    test->addWidget(valtrixOfBlocks, 0, 1);
    test->addWidget(NewBuddyLabel(this, "&Blocks Per Transmission:", scrollBlockSize), 1, 0);
    test->addWidget(scrollBlockSize, 1, 1);
    test->addWidget(labelBlockSize, 1, 2);
    test->addWidget(NewBuddyLabel(this, "Block &Delay (s):", scrollBlockDelay), 2, 0);
    test->addWidget(scrollBlockDelay, 2, 1);
    test->addWidget(labelBlockDelay, 2, 2);
    const std::array<std::pair<const char*, QLabel*>, 3> counts = {{{"Blocks Tx'ed to Remote:", labelBlocksTxed},
                                                                    {"Blocks Rx'ed from Remote:", labelBlocksRxed},
                                                                    {"Link Quality:", labelLinkQuality}}};
    int row = 3;
    for (const auto& [caption, label] : counts) {
        test->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        test->addWidget(label, row, 1, 1, 2);
        ++row;
    }
    labelRateSource = new QLabel(this);
    labelRateSource->setObjectName(QStringLiteral("labelRateSource"));
    // Hidden until TakeRateFromLoadedFile has a rate to name, and hidden again once the unit's own
    // parameters arrive.
    labelRateSource->setVisible(false);
    test->addWidget(labelRateSource, row, 0, 1, 3);
    test->setColumnStretch(1, 1);

    buttonStart = NewNamedButton(this, "buttonStart", "&Start");
    buttonPause = NewNamedButton(this, "buttonPause", "P&ause");
    buttonClear = NewNamedButton(this, "buttonClear", "C&lear");
    buttonClose = NewNamedButton(this, "buttonClose", "&Close");
    buttonStart->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {buttonStart, buttonPause, buttonClear, buttonClose}) buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameRadioModemSource);
    layout->addLayout(test);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(buttonStart, &QPushButton::clicked, this, [this] { buttonStart_Click(); });
    connect(buttonPause, &QPushButton::clicked, this, [this] { buttonPause_Click(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { buttonClear_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    connect(scrollBlockSize, &QScrollBar::valueChanged, this, [this] { scrollBlockSize_Change(); });
    connect(scrollBlockDelay, &QScrollBar::valueChanged, this, [this] { scrollBlockDelay_Change(); });
    // Refilling the list changes its current text as well, so the short ID follows
    // FillRemoteIdList without a call there.
    connect(comboFilterIDs, &QComboBox::currentTextChanged, this, [this] { ShowRemoteShortId(); });
    connect(textLocalId, &Valtrix::Change, this, [this] { ShowLocalShortId(); });
}

// --- settings ---

void formLinkTst::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // The values read here stay in the fields; Form_Load puts them into the controls, with the two
    // bar positions held to the bars' ranges.
    RestorePlacement(Filename, sectionName);
    ReadIniField(Filename, sectionName, "Blocks", numOfBlocks);
    ReadIniField(Filename, sectionName, "Block Delay", blockDelay);
    ReadIniField(Filename, sectionName, "Block Size", blockSize);
}

void formLinkTst::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // When the window was not opened, nothing is written and the stored section stays as it was.
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Write(sectionName, "Blocks", numOfBlocks);
    writer.Write(sectionName, "Block Delay", blockDelay);
    writer.Write(sectionName, "Block Size", blockSize);
    writer.Commit();
}

// --- life of the window ---

void formLinkTst::Form_Load()
{
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    // Cleared on each load so that the next Form_Activate asks the unit for its parameters again.
    parmsRequested = false;
    restartRequested = false;
    linkTestState = kLinkTestParmsRequested;
    buttonStart->setEnabled(true);
    buttonPause->setEnabled(false);
    EnableSettings(true);
    buttonClear_Click();
    // The S-records bring the acknowledgement of a request to RxSRecordData, and the text lines
    // bring the blocks to RxCrLfData. Form_Unload takes both registrations back.
    PrimaryPort().RegisterForSRecord(*this, false);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    valtrixOfBlocks->SetNumVal(numOfBlocks);
    scrollBlockDelay->setValue(std::clamp<int>(blockDelay, scrollBlockDelay->minimum(), scrollBlockDelay->maximum()));
    scrollBlockSize->setValue(std::clamp<int>(blockSize, scrollBlockSize->minimum(), scrollBlockSize->maximum()));
    // The fields and labels follow the bars also when a bar kept its position.
    scrollBlockDelay_Change();
    scrollBlockSize_Change();
    ShowLocalShortId();
    ShowRemoteShortId();
}

void formLinkTst::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded unless minimized, `loaded` cleared
    // A refused close must leave a running test alone, so the timers and registrations are touched
    // only after this check.
    if (cancel) return;
    timerResponse.SetEnabled(false);
    timerTestTx.SetEnabled(false);
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
    PrimaryPort().DeRegisterForAll(*this);
    double blocks = numOfBlocks;
    // A text that is no number leaves the earlier count in place.
    if (NumberOfText(valtrixOfBlocks->Text(), blocks)) numOfBlocks = blocks;
    // The bar's position is kept, not milliseconds: 3 stands for 1500 ms. Form_Load sets the bar
    // from the same unit.
    blockDelay = static_cast<int16_t>(scrollBlockDelay->value());
    blockSize = static_cast<int16_t>(scrollBlockSize->value());
}

// Also called by UpdateParms to finish a parameter read while the window is active. It sets the
// line for the current state, asks for the parameters if that is still due, and otherwise takes
// the state from kLinkTestParmsIn to idle.
void formLinkTst::Form_Activate()
{
    if (!loaded) return;
    classComm& port = PrimaryPort();
    // Blocks may still be arriving when the window is activated again, and they can be read only
    // at the link rate. The other states need the request settings.
    if (linkTestState == kLinkTestReceiving || linkTestState == kLinkTestPausedReceiving) {
        LinkLine();
    } else {
        port.OverrideHandshaking(kRemoteCommandTxMode, false, 0);
        port.OverrideSettings(kRequestBaud, false, 8, 1, "n");
    }
    if (port.portNumber != lastPortNumber) {
        lastPortNumber = port.portNumber;
        parmsRequested = false; // another port, another modem
    }
    if (!parmsRequested) {
        RequestCurrentParms();
    } else if (linkTestState == kLinkTestParmsIn) {
        EndLinkTestPort();
    }
    // Filled anew on each activation, so the list follows the current filter IDs and leaves out
    // the local ID now shown.
    FillRemoteIdList();
}

bool formLinkTst::Form_KeyDown(QKeyEvent* event) { return PressDialogButton(event, buttonStart, buttonClose); }

// --- the parameters ---

void formLinkTst::RequestCurrentParms()
{
    formParmsGetCurrent* reader = PrepareCurrentParmsRead(*this);
    // Without a reader nothing is marked as requested, so a first read that could not begin is
    // tried again at the next activation.
    if (reader == nullptr) return;
    askedReader = reader;
    // State and flag are set before Show, so UpdateParms finds the state it expects even if the
    // read ends inside that call.
    linkTestState = kLinkTestParmsRequested;
    parmsRequested = true;
    reader->Show();
}

void formLinkTst::UpdateParms(bool parmsWereFound)
{
    // A failed read goes to idle all the same, which lets Start fall back on the loaded file's
    // rate. An answer in another state than kLinkTestParmsRequested is not taken over.
    if (!parmsWereFound || linkTestState != kLinkTestParmsRequested) {
        EndLinkTestPort();
        return;
    }
    textLocalId->SetText(Latin1(DecimalText(UserParms.Flash.LongId)));
    linkBaudRate = RadioRateBaud(UserParms.Flash.RadioRate);
    // The unit's own rate replaces one taken from the file, so buttonStart_Click no longer asks
    // the file when this rate is above 0.
    rateFromFile = false;
    labelRateSource->setVisible(false);
    linkTestState = kLinkTestParmsIn;
    // With the window inactive the state stays at kLinkTestParmsIn, and the next activation takes
    // it to idle. A remembered Start waits until then too.
    if (IsActiveChild()) Form_Activate();
}

// --- the remote units ---

void formLinkTst::FillRemoteIdList()
{
    // The position in the list is remembered, not the ID at that position.
    const int remembered = comboFilterIDs->currentIndex();
    comboFilterIDs->clear();
    double localId = 0;
    if (!NumberOfText(textLocalId->Text(), localId)) localId = 0;
    ComboTextList list(comboFilterIDs);
    // The count is held to the capacity so the loop cannot run past FilterIds. An entry of -1 ends
    // the list earlier.
    const int count = std::clamp<int>(FilterIdCount, 0, kFilterIdCapacity);
    for (int i = 0; i < count; ++i) {
        const double id = FilterIds[static_cast<size_t>(i)];
        if (id == -1) break;
        if (id == localId) continue;
        double whole = 0;
        if (LocaleTextToDouble(FormatWholeNumber(id), whole)) AddFilterId(list, whole);
    }
    // No earlier selection means the first entry, and a position past the end means the last: 4 in
    // a list of three becomes 2. An empty list gives -1, which is no selection.
    int index = remembered == -1 ? 0 : remembered;
    if (index >= comboFilterIDs->count()) index = comboFilterIDs->count() - 1;
    comboFilterIDs->setCurrentIndex(index);
}

void formLinkTst::ShowRemoteShortId()
{
    double id = 0;
    if (NumberOfText(comboFilterIDs->currentText(), id))
        textRemoteShortId->setText(Latin1(ShortIdDisplayText(id)));
    else
        textRemoteShortId->clear();
}

void formLinkTst::ShowLocalShortId() { ShowShortId(textLocalShortId, textLocalId); }

// --- the test ---

void formLinkTst::EnableSettings(bool enabled)
{
    // Locked while a test runs, because the timing and testBlockSize are worked out once at the
    // start and the end check reads blockSize directly.
    for (QWidget* control : std::initializer_list<QWidget*>{valtrixOfBlocks, scrollBlockDelay, scrollBlockSize})
        control->setEnabled(enabled);
}

void formLinkTst::buttonStart_Click()
{
    // Start outside idle, as during a parameter read or while a paused transmission is still
    // coming in, is only noted. EndLinkTestPort presses the button again once the state is idle.
    if (linkTestState != kLinkTestIdle) {
        restartRequested = true;
        return;
    }
    // Blocks sent at an unknown rate could never be read: without the unit's
    // parameters the loaded file's rate is taken, as the file loaded now gives
    // it, and failing that the test waits for the unit's parameters.
    if ((linkBaudRate <= 0 || rateFromFile) && !TakeRateFromLoadedFile()) {
        // A rate from a file loaded earlier no longer holds and goes back to 0, so the message
        // below appears and the unit is asked again. restartRequested is not set, which is why the
        // message asks for another Start.
        ForgetRateFromFile();
        if (linkBaudRate <= 0) {
            ShowMessage(kUnknownRate, MessageIcon::Exclamation);
            RequestCurrentParms();
            return;
        }
    }
    buttonPause->setEnabled(true);
    buttonStart->setEnabled(false);
    buttonPause->setFocus(Qt::OtherFocusReason);
    EnableSettings(false);
    StartLinkTest();
    restartRequested = false;
}

bool formLinkTst::TakeRateFromLoadedFile()
{
    const int32_t rate = KnownLinkRate(OldModemDataBaud(LoadedConfigV1));
    // Without a usable rate all fields stay as they are; the caller decides whether an older file
    // rate is dropped.
    if (rate <= 0) return false;
    linkBaudRate = rate;
    rateFromFile = true;
    labelRateSource->setText(Latin1("Link rate " + FormatWholeNumber(rate) + " baud from the loaded parameter file."));
    labelRateSource->setVisible(true);
    // The label just shown takes up a row that was hidden before.
    FitToContents();
    return true;
}

void formLinkTst::ForgetRateFromFile()
{
    // A rate read from the unit itself is not touched.
    if (!rateFromFile) return;
    linkBaudRate = 0;
    rateFromFile = false;
    labelRateSource->setVisible(false);
}

// Fixes the block size, timing and remote ID for the run and sends the first request. The counters
// are not cleared, so a Start after a pause counts on from where the test stood.
void formLinkTst::StartLinkTest()
{
    double blocks = numOfBlocks;
    if (NumberOfText(valtrixOfBlocks->Text(), blocks)) numOfBlocks = blocks;
    testBlockSize = blockSize;
    const LinkTestTiming timing = LinkTestTimes(linkBaudRate, testBlockSize, blockDelayMs);
    quickNext = timing.quickNext;
    responseLimitTicks = timing.responseLimitTicks;
    nextRequestTicks = timing.nextRequestTicks;
    double id = remoteId;
    // A text that is no number, or an ID outside 0 to kMaxUnitId, leaves the earlier remoteId in
    // use.
    if (NumberOfText(comboFilterIDs->currentText(), id) && id >= 0 && id <= kMaxUnitId) remoteId = id;
    SendNextLinkBlock();
}

void formLinkTst::SendNextLinkBlock()
{
    // Shown before the next request is added to blocksTxed, so the figure covers the transmissions
    // already finished or timed out.
    ShowLinkQuality();
    // A paused test gets here when its last transmission ran out of time: the port is put back and
    // no further request is sent.
    if (linkTestState == kLinkTestPausedSent || linkTestState == kLinkTestPausedReceiving) {
        timerResponse.SetEnabled(false);
        timerTestTx.SetEnabled(false);
        EndLinkTestPort();
        return;
    }
    if (!IsActiveChild()) {
        // Nothing is sent from an inactive window. blockReceived is cleared below, so timerTestTx
        // cannot send either; the next try comes from timerResponse after its limit, once the
        // window is active.
        linkTestState = kLinkTestWaiting;
    } else {
        // The count is of transmissions while blocksTxed counts blocks: 5 transmissions of 10
        // blocks send requests at totals of 0 to 40 and stop at 50.
        if (blocksTxed >= kCountLimit || (numOfBlocks > 0 && blockSize * numOfBlocks <= blocksTxed)) {
            // After a Start with the limit already reached the state is idle here, so
            // PauseLinkTest just gives the buttons and settings back.
            PauseLinkTest();
            return;
        }
        RequestLine();
        // The port gets 0.1 s at the request settings before the command goes out.
        Wait(kRequestSettleSeconds, false);
        blocksTxed += testBlockSize;
        labelBlocksTxed->setText(Latin1(FormatWholeNumber(blocksTxed)));
        SendRemoteCommandByte(remoteId, "PSUDO", testBlockSize);
        blocksThisTransmission = 0;
        linkTestState = kLinkTestRequestSent;
    }
    blockReceived = false;
    // Both timers start from the request, but tickCount is advanced by timerResponse alone.
    RestartTimer(timerTestTx, kTickMs);
    RestartTimer(timerResponse, kTickMs);
    tickCount = 0;
}

void formLinkTst::RxSRecordData(int16_t rxSRecordIndex)
{
    if (rxSRecordIndex < 0 || rxSRecordIndex >= kRxTableSize) return;
    const RxSRecord& record = RxSRecordTable[static_cast<size_t>(rxSRecordIndex)];
    if (!IsBlockTestAck(record.letter, record.type, record.address)) return;
    // The acknowledgement is the sign to switch to the link rate for the blocks that follow. A
    // paused test switches too, so the transmission already asked for is still counted. In any
    // other state the record changes nothing.
    if (linkTestState == kLinkTestRequestSent) {
        LinkLine();
        linkTestState = kLinkTestReceiving;
    } else if (linkTestState == kLinkTestPausedSent) {
        LinkLine();
        linkTestState = kLinkTestPausedReceiving;
    }
}

void formLinkTst::RxCrLfData(std::string rxStr)
{
    // Lines outside a reception, such as blocks arriving after the time limit, are not counted.
    if (linkTestState != kLinkTestReceiving && linkTestState != kLinkTestPausedReceiving) return;
    if (IsBlockLine(rxStr)) {
        ++blocksThisTransmission;
        // This can reach kCountLimit and pause the test, which changes linkTestState, so the state
        // is read again below.
        ShowBlocksReceived();
    }
    // With 10 blocks to a transmission the tenth block line ends it; after nine the reception
    // stays open until timerResponse runs out.
    if (blocksThisTransmission < testBlockSize) return;
    RequestLine();
    if (linkTestState == kLinkTestReceiving) {
        linkTestState = kLinkTestWaiting;
        ShowLinkQuality();
        if (quickNext) {
            // timerResponse is stopped so that it cannot send a second request, and tickCount is
            // set to the value timerTestTx_Timer checks for. Without quickNext timerResponse keeps
            // counting and sends the next request when its limit has passed.
            timerResponse.SetEnabled(false);
            RestartTimer(timerTestTx, kQuickNextMs);
            tickCount = nextRequestTicks;
        }
    } else if (linkTestState == kLinkTestPausedReceiving) {
        ShowLinkQuality();
        // The transmission that was in flight at the pause is complete, so the test can go to idle
        // and a remembered Start can run.
        EndLinkTestPort();
    }
}

void formLinkTst::ShowBlocksReceived()
{
    // Allows timerTestTx_Timer to send the next request; without a block received that is left to
    // timerResponse.
    blockReceived = true;
    blocksRxed += 1;
    labelBlocksRxed->setText(Latin1(FormatWholeNumber(blocksRxed)));
    if (blocksRxed >= kCountLimit) PauseLinkTest();
}

void formLinkTst::ShowLinkQuality()
{
    // Clear can set blocksTxed to 0 while blocks are still coming in, and then there is nothing to
    // take a share of.
    if (blocksTxed == 0) return;
    labelLinkQuality->setText(Latin1(LinkQualityText(blocksRxed, blocksTxed)));
}

void formLinkTst::timerResponse_Timer()
{
    if (!IsActiveChild()) return; // counts on once the window is active again
    timerResponse.SetEnabled(false);
    // The range test relies on the declared order of the states: those of a test must lie between
    // these two. In the others the timer, stopped just above, stays off.
    if (linkTestState < kLinkTestWaiting || linkTestState > kLinkTestPausedReceiving) return;
    ++tickCount;
    // With a limit of 6, ticks 1 to 6 start the timer again and the seventh, about 3.5 s after the
    // request, goes on below.
    if (tickCount <= responseLimitTicks) {
        timerResponse.SetEnabled(true);
        return;
    }
    // The request in flight has had its time: what comes of it later is not
    // counted, so a test whose limit it was ends here with the port back at
    // 9600 baud and DTR set.
    if (linkTestState == kLinkTestRequestSent || linkTestState == kLinkTestReceiving) linkTestState = kLinkTestWaiting;
    SendNextLinkBlock();
}

void formLinkTst::timerTestTx_Timer()
{
    if (!IsActiveChild()) return;
    timerTestTx.SetEnabled(false);
    const bool requestable = linkTestState == kLinkTestWaiting || linkTestState == kLinkTestRequestSent ||
                             linkTestState == kLinkTestReceiving;
    // The timer is already stopped here, so a failed check gives no second try until the next
    // RestartTimer. After a complete transmission RxCrLfData has prepared tickCount for this
    // check.
    if (requestable && blockReceived && tickCount >= nextRequestTicks) SendNextLinkBlock();
}

// Gives the settings back at once but does not cut off a request in flight. Its paused state lets
// the reply come in and be counted until it is complete or out of time, and the port goes to idle
// then. Between requests there is nothing to wait for, and the test ends directly.
void formLinkTst::PauseLinkTest()
{
    buttonStart->setEnabled(true);
    buttonPause->setEnabled(false);
    buttonStart->setFocus(Qt::OtherFocusReason);
    EnableSettings(true);
    if (linkTestState == kLinkTestWaiting)
        EndLinkTestPort();
    else if (linkTestState == kLinkTestRequestSent)
        linkTestState = kLinkTestPausedSent;
    else if (linkTestState == kLinkTestReceiving)
        linkTestState = kLinkTestPausedReceiving;
}

void formLinkTst::EndLinkTestPort()
{
    // Idle must be set before buttonStart_Click below, which would otherwise only note the Start
    // again.
    linkTestState = kLinkTestIdle;
    RequestLine();
    if (restartRequested) {
        // Cleared before the click, so a Start that fails for want of a rate does not repeat
        // itself at the next return to idle.
        restartRequested = false;
        buttonStart_Click();
    }
}

// The line for sending requests, 9600 baud with DTR set. LinkLine is its counterpart for receiving
// blocks, with DTR cleared, and each switch between the two must change both rate and signal.
void formLinkTst::RequestLine()
{
    classComm& port = PrimaryPort();
    port.OverrideSettings(kRequestBaud, false, 8, 1, "n");
    if (port.GetCommPortOpen()) port.SetDtrSignal(true);
}

void formLinkTst::LinkLine()
{
    classComm& port = PrimaryPort();
    // A rate of 0 (the parameters never read) is no rate to set: the port
    // stays as it is.
    if (linkBaudRate > 0) port.OverrideSettings(linkBaudRate, false, 8, 1, "n");
    if (port.GetCommPortOpen()) port.SetDtrSignal(false);
}

// Sets just the counters and their labels, so a running test goes on and counts from 0, and its
// limit is measured from here again.
void formLinkTst::buttonClear_Click()
{
    blocksTxed = 0;
    blocksRxed = 0;
    labelBlocksTxed->setText(QStringLiteral("0"));
    labelBlocksRxed->setText(QStringLiteral("0"));
    labelLinkQuality->setText(Latin1(FixedText(0, 3) + " %"));
}

void formLinkTst::buttonClose_Click() { Unload(); }

void formLinkTst::scrollBlockSize_Change()
{
    // The bar runs from 1 to 200, so the value fits int16_t and a transmission has at least one
    // block.
    blockSize = static_cast<int16_t>(scrollBlockSize->value());
    labelBlockSize->setText(Latin1(DecimalText(blockSize)));
}

void formLinkTst::scrollBlockDelay_Change()
{
    // Position 3 gives 1500 ms here and 1.5 S on the label; the 0.5 below is kBlockDelayStepMs in
    // seconds, and the two must change together.
    blockDelayMs = scrollBlockDelay->value() * kBlockDelayStepMs;
    labelBlockDelay->setText(Latin1(FixedText(scrollBlockDelay->value() * 0.5, 1) + " S"));
}

} // namespace zelt
