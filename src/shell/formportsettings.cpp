/*
 * Shows the settings of the primary and secondary port objects on tabs and writes them back on OK.
 * The constructor builds the controls; DisplaySettings fills them from the port objects at load
 * and on UpdateChanges. Until OK the edits, a swap included, live in the controls alone.
 * buttonOK_Click then checks the port numbers, closes both ports, writes the settings and has the
 * ports reopened. The seven lists of a tab travel as one array in ListIndex order, so both ports
 * share the same code. EngineerMode decides which numbers are offered and whether the advanced
 * settings can be edited.
 */
#include "shell/formportsettings.h"

#include "core/appmodes.h"
#include "comm/classcomm.h"
#include "core/messageservice.h"
#include "core/saturate.h"
#include "platform/screenmetrics.h"
#include "shell/editorcontrols.h"
#include "shell/programshell.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace zelt {

namespace {

// These are tab positions, so they must match the order in which BuildControls adds the pages.
constexpr int kPrimaryTab = 0;
constexpr int kSecondaryTab = 1;
constexpr int kAdvancedTab = 2;

// Positions in a tab's seven lists.
enum ListIndex { kPortList, kBaudList, kDataBitsList, kParityList, kStopBitsList, kDtrList, kModeList };

constexpr int32_t kBaudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
// The shorter choice shown without EngineerMode. Each rate here is also in kBaudRates.
constexpr int32_t kFieldBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 115200};
constexpr int32_t kVkpBaudRates[] = {110, 300, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
constexpr int kFieldDataBits[] = {7, 8};
constexpr int kEngineerDataBits[] = {4, 5, 6, 7, 8};

// The position of a text is the value kept in txModeValue, so "Buffered with RTS/CTS HS" stands
// for 3. Reordering the texts would change the meaning of stored modes.
constexpr const char* kTxModeTexts[] = {
    "Sync/Esc with No HS",          "Buffered with No HS",          "Sync/Esc with RTS/CTS HS",
    "Buffered with RTS/CTS HS",     "Sync/Esc with Flow Control HS", "Buffered with Flow Control HS",
};

// In ListIndex order, because BuildPortFrame pairs label and list by position.
constexpr const char* kLabelTexts[] = {"Co&m Port:",   "&Baud Rate:", "Da&ta Bits:", "Parit&y:",
                                       "Stop B&its:",  "DTR Enab&le:", "Mo&de:"};

template <typename Numbers>
void FillNumbers(QComboBox* list, const Numbers& numbers)
{
    // Clearing also drops the selection, and Qt then selects the first item added, so callers must
    // select the wanted number after filling.
    list->clear();
    for (const auto number : numbers) list->addItem(QString::number(number), static_cast<int>(number));
}

// Selects the item at the index; an index the list does not have leaves it
// without a selection, so OK keeps that member as it is.
void SelectIndex(QComboBox* list, int index)
{
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    list->setEnabled(true);
}

// Selects the first item whose number equals the value, else the last item.
void SelectNumber(QComboBox* list, int64_t value)
{
    // The fallback to the last item has an effect on OK: a baud rate of 300 shown without
    // EngineerMode selects 115200, and WritePort then stores 115200.
    SelectByItemData(list, static_cast<int>(value));
    list->setEnabled(true);
}

// Selects the first item whose first letter is the text's first letter,
// ignoring case, else the last item.
void SelectFirstLetter(QComboBox* list, const std::string& text)
{
    // Starts from the last item, which stays the choice when the text is empty or no item matches.
    // In the parity list "o" gives index 1, Odd, while an empty text gives index 2, Even. An empty
    // list gives -1, no selection.
    int index = list->count() - 1;
    if (!text.empty()) {
        const QChar letter = QChar::fromLatin1(text.front()).toUpper();
        for (int i = 0; i < list->count(); ++i) {
            if (list->itemText(i).at(0).toUpper() == letter) {
                index = i;
                break;
            }
        }
    }
    list->setCurrentIndex(index);
    list->setEnabled(true);
}

bool HasSelection(const QComboBox* list)
{
    return list->currentIndex() >= 0;
}

int SelectedNumber(const QComboBox* list)
{
    // Without a selection the data is invalid and reads as 0, which for the port list would mean
    // Com1, so callers check HasSelection first.
    return list->currentData().toInt();
}

} // namespace

formPortSettings::formPortSettings()
{
    SetPositionIn16Bits(true);
    // The controls must exist before Form_Load, whose DisplaySettings uses them; they hold no port
    // values until then.
    BuildControls();
}

// --- controls ---

void formPortSettings::BuildControls()
{
    SetCaption(QStringLiteral("Port Settings"));

    tabPortSettings = new QTabWidget(this);
    framePrimaryComPort = BuildPortFrame(
        QStringLiteral("Primary Com Port:"),
        QStringLiteral("The Primary Port      (Host/Local Port)      is the Main Port      for the tools of      this App."),
        {&comboPrimaryPortNum, &comboPrimaryBaudRate, &comboPrimaryDataBits, &comboPrimaryParity,
         &comboPrimaryStopBits, &comboPrimaryDtrEnable, &comboPrimaryTxMode},
        labelGeneralPrimary);
    frameSecondaryComPort = BuildPortFrame(
        QStringLiteral("Secondary Com Port:"),
        QStringLiteral("The Secondary Port (Remote Port) is used only for those tools that require two Com Ports."),
        {&comboSecondaryPortNum, &comboSecondaryBaudRate, &comboSecondaryDataBits, &comboSecondaryParity,
         &comboSecondaryStopBits, &comboSecondaryDtrEnable, &comboSecondaryTxMode},
        labelGeneralSecondary);
    frameAdvancedSettings = BuildAdvancedFrame();
    for (QGroupBox* frame : {framePrimaryComPort, frameSecondaryComPort, frameAdvancedSettings}) {
        // The page needs no parent here because addTab takes it over, and its layout makes the
        // frame a child of the page.
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(frame);
        tabPortSettings->addTab(page, {});
    }
    tabPortSettings->setTabText(kPrimaryTab, QStringLiteral("&Primary"));
    tabPortSettings->setTabText(kSecondaryTab, QStringLiteral("&Secondary"));
    tabPortSettings->setTabText(kAdvancedTab, QStringLiteral("&Advanced"));
    // Connected after the pages are added, because adding the first page already emits
    // currentChanged. EnableTabFrames would then run before buttonSwap is created below.
    connect(tabPortSettings, &QTabWidget::currentChanged, this, [this] { EnableTabFrames(); });

    buttonSwap = new QPushButton(QStringLiteral("Swap Com Po&rts"), this);
    buttonOK = new QPushButton(QStringLiteral("&OK"), this);
    buttonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttonOK->setDefault(true);
    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });
    connect(buttonSwap, &QPushButton::clicked, this, [this] { buttonSwap_Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonSwap);
    buttons->addWidget(buttonOK);
    buttons->addWidget(buttonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabPortSettings);
    layout->addLayout(buttons);
}

QGroupBox* formPortSettings::BuildPortFrame(const QString& caption, const QString& note,
                                            std::array<QComboBox**, 7> lists, std::array<QLabel*, 8>& labels)
{
    auto* frame = new QGroupBox(caption);
    auto* grid = new QGridLayout(frame);
    for (size_t i = 0; i < lists.size(); ++i) {
        // Each entry points to a member pointer of the form, so this assignment fills in the
        // member as well as the local name.
        QComboBox* list = *lists[i] = new QComboBox(frame);
        labels[i] = new QLabel(QString::fromLatin1(kLabelTexts[i]), frame);
        labels[i]->setBuddy(list);
        const int row = static_cast<int>(i);
        grid->addWidget(labels[i], row, 0);
        // The mode list spans columns 1 and 2, as the note beside the lists ends one row above it.
        grid->addWidget(list, row, 1, 1, i == kModeList ? 2 : 1);
    }
    // The item data is the port number less one, so "Com1" carries 0 and "Com32" carries 31. The
    // baud rate and data bits lists stay empty here, since their contents depend on EngineerMode
    // and DisplayPort fills them.
    for (int port = 1; port <= 32; ++port)
        (*lists[kPortList])->addItem(QStringLiteral("Com%1").arg(port), port - 1);
    (*lists[kParityList])->addItems({QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")});
    (*lists[kStopBitsList])->addItems({QStringLiteral("1"), QStringLiteral("2")});
    (*lists[kDtrList])->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    for (const char* mode : kTxModeTexts) (*lists[kModeList])->addItem(QString::fromLatin1(mode));

    labels[7] = new QLabel(note, frame);
    labels[7]->setWordWrap(true);
    labels[7]->setMinimumWidth(TwipsToPixelsX(1485));
    // kModeList is 6 and serves as the row span, so the note covers rows 0 to 5 of column 2 and
    // leaves row 6 to the mode list.
    grid->addWidget(labels[7], 0, 2, kModeList, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    return frame;
}

QGroupBox* formPortSettings::BuildAdvancedFrame()
{
    auto* frame = new QGroupBox(QStringLiteral("Advanced Settings:"));
    checkIgnoreDCD = new QCheckBox(QStringLiteral("&Ignore DCD Before Tx'ing:"), frame);
    // The clicked signal comes from the user's clicks and not from setChecked, so DisplaySettings
    // has to call EnableDcdTimeout itself.
    connect(checkIgnoreDCD, &QCheckBox::clicked, this, [this] { checkIgnoreDCD_Click(); });

    // The order fixes the indexes used for the buddies and the grid below: 2 and 4 are the "0x"
    // prefixes of the two hex boxes. The array needs an entry for each element of labelGeneral.
    const char* texts[] = {"&DCD   Timeout (S):", "S&YNC Character (in Hex):", "0x",
                           "ESC   Character (in He&x):", "0x", "&CTS   Timeout (S):", "V&KP  Baudrate:"};
    for (size_t i = 0; i < labelGeneral.size(); ++i) labelGeneral[i] = new QLabel(QString::fromLatin1(texts[i]), frame);

    // Seconds, and one byte in hex; only the seconds step with the arrow keys.
    constexpr BoxDesign seconds{.numType = UserFloat, .numMin = 0.05, .numMax = 600, .maxLength = 6,
                                .numFormat = "0.00", .text = "600.00", .stepUpDn = 0.1, .stepPageUpDn = 1.0,
                                .stepCtrlUpDn = 0, .stepCtrlPageUpDn = 0};
    // Two digits are enough for the range, as FF is 255.
    constexpr BoxDesign hexByte{.numType = HexByte, .numMin = 0, .numMax = 255, .maxLength = 2, .numFormat = "00",
                                .text = "00", .stepUpDn = 0, .stepPageUpDn = 0, .stepCtrlUpDn = 0,
                                .stepCtrlPageUpDn = 0};
    textDcdTimeout = NewNumberBox(frame, QStringLiteral("textDcdTimeout"), seconds);
    textSyncChar = NewNumberBox(frame, QStringLiteral("textSyncChar"), hexByte);
    textEscChar = NewNumberBox(frame, QStringLiteral("textEscChar"), hexByte);
    textCtsTimeout = NewNumberBox(frame, QStringLiteral("textCtsTimeout"), seconds);
    // Each of the four boxes can be dragged onto another, and the receiving box applies its own
    // format and limits to the text.
    for (Valtrix* box : {textDcdTimeout, textSyncChar, textEscChar, textCtsTimeout}) MakeDragBox(box);
    textDcdTimeout->setFixedWidth(TwipsToPixelsX(855));
    textCtsTimeout->setFixedWidth(TwipsToPixelsX(855));
    textSyncChar->setFixedWidth(TwipsToPixelsX(375));
    textEscChar->setFixedWidth(TwipsToPixelsX(375));

    comboVkpBaudrate = new QComboBox(frame);
    // Filled once, as this list offers the same rates with and without EngineerMode.
    FillNumbers(comboVkpBaudrate, kVkpBaudRates);

    // The access keys lead to the inner text boxes, where typing happens. The "0x" labels 2 and 4
    // get no buddy.
    labelGeneral[0]->setBuddy(textDcdTimeout->TextEntry());
    labelGeneral[1]->setBuddy(textSyncChar->TextEntry());
    labelGeneral[3]->setBuddy(textEscChar->TextEntry());
    labelGeneral[5]->setBuddy(textCtsTimeout->TextEntry());
    labelGeneral[6]->setBuddy(comboVkpBaudrate);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(checkIgnoreDCD, 0, 0, 1, 3);
    grid->addWidget(labelGeneral[0], 1, 0);
    grid->addWidget(textDcdTimeout, 1, 2, Qt::AlignLeft);
    grid->addWidget(labelGeneral[1], 2, 0);
    grid->addWidget(labelGeneral[2], 2, 1, Qt::AlignRight);
    grid->addWidget(textSyncChar, 2, 2, Qt::AlignLeft);
    grid->addWidget(labelGeneral[3], 3, 0);
    grid->addWidget(labelGeneral[4], 3, 1, Qt::AlignRight);
    grid->addWidget(textEscChar, 3, 2, Qt::AlignLeft);
    grid->addWidget(labelGeneral[5], 4, 0);
    grid->addWidget(textCtsTimeout, 4, 2, Qt::AlignLeft);
    grid->addWidget(labelGeneral[6], 5, 0);
    grid->addWidget(comboVkpBaudrate, 5, 2);
    // The empty row 6 takes up the spare height, which keeps the controls together at the top.
    grid->setRowStretch(6, 1);
    return frame;
}

formPortSettings::PortLists formPortSettings::PrimaryLists() const
{
    // The order must be that of ListIndex: DisplayPort and WritePort pick lists by those
    // positions, and buttonSwap_Click pairs the two arrays by them.
    return {comboPrimaryPortNum,  comboPrimaryBaudRate,  comboPrimaryDataBits, comboPrimaryParity,
            comboPrimaryStopBits, comboPrimaryDtrEnable, comboPrimaryTxMode};
}

formPortSettings::PortLists formPortSettings::SecondaryLists() const
{
    return {comboSecondaryPortNum,  comboSecondaryBaudRate,  comboSecondaryDataBits, comboSecondaryParity,
            comboSecondaryStopBits, comboSecondaryDtrEnable, comboSecondaryTxMode};
}

// --- load and unload ---

void formPortSettings::Form_Load()
{
    ChildForm::Form_Load();
    DisplaySettings();
}

void formPortSettings::Form_Unload(bool& cancel)
{
    // The status bar shows the port numbers in force.
    if (ProgramShell* shell = Shell()) shell->DisplayComPorts();
    ChildForm::Form_Unload(cancel);
}

// Enter is OK and Esc is Cancel, as in a dialog box.
void formPortSettings::keyPressEvent(QKeyEvent* event)
{
    // Keys that PressDialogButton does not take go on to the base class.
    if (PressDialogButton(event, buttonOK, buttonCancel)) return;
    ChildForm::keyPressEvent(event);
}

void formPortSettings::UpdateChanges()
{
    // Reads the port objects again, so edits not yet confirmed with OK are replaced and the
    // Primary tab comes to the front.
    DisplaySettings();
}

// --- showing the port objects ---

void formPortSettings::DisplayPort(const PortLists& lists, const classComm& port)
{
    // Port numbers count from 1 and list positions from 0: port 3 selects index 2, "Com3". Port 40
    // has no item, so the list shows no selection.
    SelectIndex(lists[kPortList], port.portNumber - 1);
    // The numbers are filled in at every display, so the lists follow the current EngineerMode.
    // Filling must come before selecting, since it clears the list.
    if (EngineerMode)
        FillNumbers(lists[kBaudList], kBaudRates);
    else
        FillNumbers(lists[kBaudList], kFieldBaudRates);
    SelectNumber(lists[kBaudList], port.baudRate);
    SelectFirstLetter(lists[kParityList], port.parityStr);
    if (EngineerMode)
        FillNumbers(lists[kDataBitsList], kEngineerDataBits);
    else
        FillNumbers(lists[kDataBitsList], kFieldDataBits);
    SelectNumber(lists[kDataBitsList], port.dataBits);
    // One stop bit is index 0 and two are index 1; any other count leaves the list without a
    // selection.
    SelectIndex(lists[kStopBitsList], port.stopBits - 1);
    SelectIndex(lists[kDtrList], port.dtrEnabled ? 1 : 0);
    SelectIndex(lists[kModeList], port.txModeValue);
}

void formPortSettings::DisplaySettings()
{
    tabPortSettings->setCurrentIndex(kPrimaryTab);
    // The advanced settings are shown from the primary port alone, although OK writes them to both
    // ports.
    const classComm& primary = PrimaryPort();
    DisplayPort(PrimaryLists(), primary);
    DisplayPort(SecondaryLists(), SecondaryPort());

    checkIgnoreDCD->setChecked(primary.ignoreDCD);
    checkIgnoreDCD->setEnabled(EngineerMode);
    textDcdTimeout->SetNumVal(primary.dcdTimeoutTime);
    // Must follow the setChecked above, because the check box state decides whether the timeout
    // can be edited.
    EnableDcdTimeout();
    textSyncChar->SetNumVal(primary.syncChar);
    textEscChar->SetNumVal(primary.escChar);
    textCtsTimeout->SetNumVal(primary.ctsTimeoutTime);
    for (Valtrix* box : {textSyncChar, textEscChar, textCtsTimeout}) box->SetEnabled(EngineerMode);
    SelectNumber(comboVkpBaudrate, primary.vkpBaudRate);
    comboVkpBaudrate->setEnabled(EngineerMode);
    tabPortSettings->setTabEnabled(kAdvancedTab, EngineerMode);
    // Called directly because setCurrentIndex emits currentChanged only when the index changes,
    // and the Primary tab may have been in front already.
    EnableTabFrames();
}

void formPortSettings::EnableTabFrames()
{
    const int tab = tabPortSettings->currentIndex();
    framePrimaryComPort->setEnabled(tab == kPrimaryTab);
    frameSecondaryComPort->setEnabled(tab == kSecondaryTab);
    frameAdvancedSettings->setEnabled(tab == kAdvancedTab);
    // Swapping concerns the lists of the two port tabs, so the button is disabled and hidden on
    // the Advanced tab.
    buttonSwap->setEnabled(tab != kAdvancedTab);
    buttonSwap->setVisible(tab != kAdvancedTab);
}

void formPortSettings::EnableDcdTimeout()
{
    // The timeout can be edited when DCD is not ignored and EngineerMode is on; either condition
    // failing disables it.
    textDcdTimeout->SetEnabled(!checkIgnoreDCD->isChecked() && EngineerMode);
}

void formPortSettings::checkIgnoreDCD_Click()
{
    EnableDcdTimeout();
}

// --- the buttons ---

void formPortSettings::WritePort(const PortLists& lists, classComm& port)
{
    // A list without a selection (a member the list could not show) keeps
    // its member.
    if (HasSelection(lists[kPortList])) port.portNumber = static_cast<int16_t>(SelectedNumber(lists[kPortList]) + 1);
    if (HasSelection(lists[kBaudList])) port.baudRate = SelectedNumber(lists[kBaudList]);
    if (HasSelection(lists[kDataBitsList])) port.dataBits = static_cast<int16_t>(SelectedNumber(lists[kDataBitsList]));
    // One letter is stored, so "Even" becomes "E", and SelectFirstLetter finds the item again from
    // that letter. The parity texts must therefore begin with different letters.
    if (HasSelection(lists[kParityList])) port.parityStr = lists[kParityList]->currentText().left(1).toStdString();
    if (HasSelection(lists[kStopBitsList]))
        port.stopBits = static_cast<int16_t>(lists[kStopBitsList]->currentIndex() + 1);
    // Compares with the item text itself, so this word must stay the same as the one
    // BuildPortFrame puts into the list.
    if (HasSelection(lists[kDtrList])) port.dtrEnabled = lists[kDtrList]->currentText() == QLatin1String("Yes");
    if (HasSelection(lists[kModeList])) port.txModeValue = lists[kModeList]->currentIndex();
}

void formPortSettings::buttonOK_Click()
{
    classComm& primary = PrimaryPort();
    classComm& secondary = SecondaryPort();
    // Works out the numbers the ports would have after writing: the selected one, or the present
    // one when the list shows none. That is the rule WritePort follows, so the check below judges
    // the final result.
    const int primaryNumber =
        HasSelection(comboPrimaryPortNum) ? SelectedNumber(comboPrimaryPortNum) + 1 : primary.portNumber;
    const int secondaryNumber =
        HasSelection(comboSecondaryPortNum) ? SelectedNumber(comboSecondaryPortNum) + 1 : secondary.portNumber;
    if (primaryNumber == secondaryNumber) {
        ShowMessage("Primary and Secondary Com Ports must be different!", MessageIcon::Exclamation,
                    MessageButtons::Ok, "Port Number Error");
        // Nothing has been closed or written at this point, so the ports are untouched and the
        // form stays open for a correction.
        return;
    }

    // A port whose device went away is closed too, and is sought again after.
    const bool primaryWasOpen = primary.comPortOpen;
    // Both states are noted before CloseForChange, since closing can change them and
    // ReopenAfterChange needs to know how the port stood before.
    const bool primaryWasLost = primary.GetCommPortLost();
    primary.CloseForChange();
    const bool secondaryWasOpen = secondary.comPortOpen;
    const bool secondaryWasLost = secondary.GetCommPortLost();
    // Both ports are closed before either is reopened. When Com1 and Com2 trade places, opening
    // the primary on Com2 would fail while the secondary still held it.
    secondary.CloseForChange();

    WritePort(PrimaryLists(), primary);
    WritePort(SecondaryLists(), secondary);
    // Both ports receive the same advanced values, whichever tab was in front.
    for (classComm* port : {&primary, &secondary}) {
        port->ignoreDCD = checkIgnoreDCD->isChecked();
        port->dcdTimeoutTime = textDcdTimeout->NumVal();
        // The box holds a floating-point value, so it is rounded to a whole number first and then
        // limited to 16 bits: 255.0 is stored as 255.
        port->syncChar = SaturatingCast<int16_t>(std::nearbyint(textSyncChar->NumVal()));
        port->escChar = SaturatingCast<int16_t>(std::nearbyint(textEscChar->NumVal()));
        port->ctsTimeoutTime = textCtsTimeout->NumVal();
        if (HasSelection(comboVkpBaudrate)) port->vkpBaudRate = SelectedNumber(comboVkpBaudrate);
    }

    // A failure to open has been reported by the port object.
    primary.ReopenAfterChange(primaryWasOpen, primaryWasLost);
    secondary.ReopenAfterChange(secondaryWasOpen, secondaryWasLost);
    // Comes last, when both ports have their new settings and have been told to reopen.
    Unload();
}

void formPortSettings::buttonCancel_Click()
{
    // Nothing needs to be undone, because the edits never left the controls.
    Unload();
}

void formPortSettings::buttonSwap_Click()
{
    const PortLists primary = PrimaryLists();
    const PortLists secondary = SecondaryLists();
    std::array<int, 7> primaryIndexes{};
    std::array<int, 7> secondaryIndexes{};
    // All indexes are saved before any list is changed; setting one list straight from the other
    // would lose its own choice. With Com1 and Com2 selected, the saved 0 and 1 come back as 1 and
    // 0.
    for (size_t i = 0; i < primary.size(); ++i) {
        primaryIndexes[i] = primary[i]->currentIndex();
        secondaryIndexes[i] = secondary[i]->currentIndex();
    }
    for (size_t i = 0; i < primary.size(); ++i) {
        // An index means the same item in both lists of a pair, because one routine fills them for
        // both ports. The port objects do not change until OK.
        primary[i]->setCurrentIndex(secondaryIndexes[i]);
        secondary[i]->setCurrentIndex(primaryIndexes[i]);
    }
}

} // namespace zelt
