// The online diagnostics window: its controls, the link to the modem, the
// packets taken from the primary port, the grid, its filters and the report.
#include "diagnostics/formonline.h"

#include "comm/classcomm.h"
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/messageservice.h"
#include "core/settingsfile.h"
#include "model/configrecord.h"
#include "model/conversions.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/reportwriter.h"
#include "shell/windowcatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zelt {

namespace {

// Takes raw diagnostic packets from the primary port, decodes them into records and lists them in
// a grid that can be filtered, cleared and saved as a text report. A link state decides when bytes
// count: the window waits for the modem's current parameters, takes the baud rate from them, and
// then receives. Each chunk of bytes goes through the scanner to TakePacket, which stores the
// record and shows it if the filter lets it through. The stored records are the source for the
// grid, so a change of filter or display mode clears the grid and replays them. The report is made
// from the text in the grid cells, so it holds what is on display.
constexpr int kDesignRows = 17;
constexpr int kEngineerColumn = 13;
// The most rows kept in scroll mode; beyond this the oldest row gives way to the newest.
constexpr int16_t kScrollRowsMax = 2048;
// A limit for a counter compared as floating point: the value goes back to 0 on reaching it, so
// 3999999999 is the highest number shown.
constexpr double kDisplayCountWrap = 4000000000.0;
constexpr const char* kReportTitle = "Save Diagnostics Text File As";
constexpr const char* kNothingToSave = "There is no Online Diagnostics to save yet!";
constexpr const char* kNotRawDiags = "Modem is not Programmed with 'Output Raw Diagnostic Data Only'.";
constexpr const char* kNote = "Note:  Fwd and Rev Power diagnostics are only available from K58SR modems.  "
                              "These fields will be blank if the remote modem is a ZELT.";
// Column widths in twips (column 13 only in engineering mode) and headings.
constexpr std::array<int, 14> kColumnTwips = {200, 525, 590, 160, 580, 160, 510, 160, 550, 160, 550, 160, 2000, 1150};
// The headings: the text, its first column and how many columns it spans.
struct Heading {
    const char* text;
    int column;
    int span;
};
// A span of 2 covers a value column and the narrow mark column to its right, so "RSSI" at column 2
// stands over columns 2 and 3. Column 0 and the engineering column have no heading.
constexpr std::array<Heading, 7> kHeadings = {{{"Short ID", 1, 1},
                                               {"RSSI\n(dBm)", 2, 2},
                                               {"Temp\n(C)", 4, 2},
                                               {"Batt\n(V)", 6, 2},
                                               {"FwdP\n(W)", 8, 2},
                                               {"RevP\n(W)", 10, 2},
                                               {"Time", 12, 1}}};

// The first line of the heading that starts at a column ("" for none).
QString HeadingStartingAt(int column)
{
    // Just the first line is measured: the unit below it, such as "(dBm)", does not take part in
    // the column width.
    for (const Heading& heading : kHeadings)
        if (heading.column == column) return QString::fromLatin1(heading.text).section('\n', 0, 0);
    return {};
}
constexpr int kTwipsPerPixel = 15;

// Used until RestoreFormParameters reads another name from the settings.
std::string DefaultReportFile() { return ProgramFolder() + "/ondiags.txt"; }

} // namespace

// Builds the controls first and connects them afterwards, so the initial setChecked calls do not
// start a redisplay. SetUpGrid comes last because it measures and places widgets that must exist
// by then.
formOnLine::formOnLine()
{
    setObjectName(QStringLiteral("formOnLine"));
    SetCaption(QStringLiteral("Online Diagnostics"));
    reportFile = DefaultReportFile();

    gridRxData = new QTableWidget(kDesignRows, 14, this);
    gridRxData->setObjectName(QStringLiteral("gridRxData"));
    gridRxData->verticalHeader()->hide();
    // The slot search and the report read the cell text back, so the cells must keep exactly what
    // the program wrote.
    gridRxData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridRxData->setSelectionMode(QAbstractItemView::SingleSelection);
    // ScrollToNewest sets the scroll bar to a row number, which is right just as long as the bar
    // counts in rows and not in pixels.
    gridRxData->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    gridRxData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridRxData->verticalHeader()->setDefaultSectionSize(gridRxData->fontMetrics().height() + 4);
    // The grid's own header has one section per column: the headings stand
    // above it instead, each over all of its columns.
    gridRxData->horizontalHeader()->hide();
    auto* headingStrip = new QWidget(this);
    headingStrip->setObjectName(QStringLiteral("headingStrip"));
    for (size_t i = 0; i < kHeadings.size(); ++i) {
        labelField[i] = new QLabel(QString::fromLatin1(kHeadings[i].text), headingStrip);
        labelField[i]->setObjectName(QStringLiteral("labelField%1").arg(i));
        labelField[i]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    }
    headingStrip->setFixedHeight(2 * headingStrip->fontMetrics().height() + 4);
    // The labels are separate widgets and do not follow the columns by themselves, so each resize
    // places them again. The connection is made after the labels exist because PlaceHeadings uses
    // all seven.
    connect(gridRxData->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceHeadings(); });

    frameDisplaySelection = NewNamedFrame(this, "frameDisplaySelection", "Displa&y:");
    optionDisplaySlot = NewNamedOption(frameDisplaySelection, "optionDisplaySlot", "Slotted (by ID)");
    optionDisplayScroll = NewNamedOption(frameDisplaySelection, "optionDisplayScroll", "Scroll (by Time)");
    optionDisplayScroll->setChecked(true);
    auto* display = new QVBoxLayout(frameDisplaySelection);
    display->addWidget(optionDisplaySlot);
    display->addWidget(optionDisplayScroll);

    frameFilterSelection = NewNamedFrame(this, "frameFilterSelection", "Filter:");
    optionIdSelected = NewNamedOption(frameFilterSelection, "optionIdSelected", "Selected ID");
    optionIdList = NewNamedOption(frameFilterSelection, "optionIdList", "Short ID List");
    optionIdOff = NewNamedOption(frameFilterSelection, "optionIdOff", "Off (All IDs)");
    optionIdOff->setChecked(true);
    auto* filter = new QVBoxLayout(frameFilterSelection);
    filter->addWidget(optionIdSelected);
    filter->addWidget(optionIdList);
    filter->addWidget(optionIdOff);

    comboFilterIDs = new QComboBox(this);
    comboFilterIDs->setObjectName(QStringLiteral("comboFilterIDs"));
    comboFilterIDs->setEditable(true);
    comboFilterIDs->setInsertPolicy(QComboBox::NoInsert);
    comboFilterIDs->setMinimumContentsLength(7);
    SelectAllOnFocus(comboFilterIDs->lineEdit());
    // Tall enough for its whole text box.
    comboFilterIDs->setMinimumHeight(
        std::max(comboFilterIDs->sizeHint().height(), comboFilterIDs->lineEdit()->sizeHint().height() + 6));
    auto* comboLabel = new QLabel(QStringLiteral("&Short ID Filter List:"), this);
    comboLabel->setBuddy(comboFilterIDs);

    panelProgress = new QProgressBar(this);
    panelProgress->setObjectName(QStringLiteral("panelProgress"));
    panelProgress->setRange(0, 100);
    panelProgress->setValue(0);
    panelProgress->setTextVisible(false);
    buttonSave = NewNamedButton(this, "buttonSave", "Sa&ve");
    buttonClear = NewNamedButton(this, "buttonClear", "C&lear");
    buttonClose = NewNamedButton(this, "buttonClose", "&Close");
    checkPause = new QCheckBox(QStringLiteral("P&ause"), this);
    checkPause->setObjectName(QStringLiteral("checkPause"));
    labelTestCount = NewValueLabel(this, "labelTestCount", "0");
    labelNote = new QLabel(QString::fromLatin1(kNote), this);
    labelNote->setObjectName(QStringLiteral("labelNote"));
    labelNote->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(frameDisplaySelection);
    side->addWidget(frameFilterSelection);
    side->addWidget(comboLabel);
    side->addWidget(comboFilterIDs);
    side->addWidget(new QLabel(QStringLiteral("Progress:"), this));
    side->addWidget(panelProgress);
    side->addWidget(checkPause);
    side->addWidget(labelTestCount);
    side->addStretch(1);
    side->addWidget(buttonSave);
    side->addWidget(buttonClear);
    side->addWidget(buttonClose);

    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(headingStrip);
    gridColumn->addWidget(gridRxData, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(gridColumn, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(labelNote);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });

    for (QRadioButton* option : {optionDisplaySlot, optionDisplayScroll, optionIdSelected, optionIdList, optionIdOff})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            // One choice toggles two buttons, the one going off and the one coming on; reacting to
            // the second alone gives one redisplay per change.
            if (on) RedisplayRecords();
        });
    connect(comboFilterIDs, &QComboBox::currentIndexChanged, this, [this] {
        // With the list or "off" filter chosen, a new entry here does not rebuild the grid.
        if (optionIdSelected->isChecked()) RedisplayRecords();
    });
    connect(buttonSave, &QPushButton::clicked, this, [this] { buttonSave_Click(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { buttonClear_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    connect(checkPause, &QCheckBox::clicked, this, [this] { checkPause_Click(); });
    // The columns of the mode from the start: the size the window will open
    // at is known before it opens.
    SetUpGrid();
}

// The parameters reader may still be open and holds this window as its listener; without this call
// it could report to a destroyed object.
formOnLine::~formOnLine()
{
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
}

// --- life of the window ---

void formOnLine::Form_Load()
{
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    parmsRequested = false;
    linkBaudRate = 9600;
    // Set before the port registration, so bytes that arrive before the link is ready are dropped
    // by RxRawData.
    linkState = kLinkWaitingParms;
    scanner.ResetRxRing();
    PrimaryPort().RegisterForRawData(*this, false);
    // Must come before the clearing below, which sizes the grid from designRows.
    designRows = kDesignRows;
    buttonClear_Click();
    {
        // The design state first, so the remembered options apply as at a first load.
        const QSignalBlocker a(optionIdOff), b(optionDisplayScroll);
        optionIdOff->setChecked(true);
        optionDisplayScroll->setChecked(true);
    }
    // These run with signals on and so call RedisplayRecords, which finds no records yet and
    // leaves the grid empty. If both ID flags are set, the list wins because it is checked last.
    if (idSelected) optionIdSelected->setChecked(true);
    if (idList) optionIdList->setChecked(true);
    if (slottedDisplay) optionDisplaySlot->setChecked(true);
    SetUpGrid();
}

// A cancelled close returns before anything is undone, so the window goes on receiving. Otherwise
// the timer, the reader and the port are detached first, and the records go after the port can no
// longer add to them.
void formOnLine::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded unless minimized, `loaded` cleared
    if (cancel) return;
    timerResponse.SetEnabled(false);
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
    PrimaryPort().DeRegisterForAll(*this);
    // The option buttons are read here because SaveFormParameters uses the stored flags once the
    // window is closed.
    StoreOptions();
    records.Clear();
    scanner.ResetRxRing();
}

void formOnLine::StoreOptions()
{
    idSelected = optionIdSelected->isChecked();
    idList = optionIdList->isChecked();
    slottedDisplay = optionDisplaySlot->isChecked();
}

// Sets the column count for the current mode, sizes each column to its contents and derives the
// least grid size from the result. It is called again at each load because the engineering mode
// decides between 13 and 14 columns.
void formOnLine::SetUpGrid()
{
    const int columns = EngineerMode ? 14 : 13;
    gridRxData->setColumnCount(columns);
    gridRxData->setCurrentCell(0, 0);
    const QFontMetrics metrics = gridRxData->fontMetrics();
    // Sample texts as wide as each column is expected to hold; they are measured and not shown.
    const std::array<const char*, 14> widest = {">", "1023", "-255", "<", "-128", "<", "25.5", "<", "25.5", "<",
                                                "25.5", "<", "00:00:00  00/00/0000", "4000000000"};
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        // The twips as the least width, widened where the font needs more.
        const int text = std::max(metrics.horizontalAdvance(QString::fromLatin1(widest[c])),
                                  metrics.horizontalAdvance(HeadingStartingAt(c)));
        // The time column, for example, gets at least 2000 / 15 = 133 pixels, and more if its
        // sample text plus 10 pixels of margin is wider.
        const int width = std::max(kColumnTwips[c] / kTwipsPerPixel, text + 10);
        gridRxData->setColumnWidth(c, width);
        total += gridRxData->columnWidth(c); // the header keeps a least section width
    }
    // The horizontal scroll bar is off, so the grid must be wide enough for all columns, the
    // vertical bar and both frame edges.
    gridRxData->setMinimumWidth(total + gridRxData->verticalScrollBar()->sizeHint().width() +
                                2 * gridRxData->frameWidth());
    gridRxData->setMinimumHeight(10 * gridRxData->verticalHeader()->defaultSectionSize() +
                                 2 * gridRxData->frameWidth());
    PlaceHeadings();
    FitToContents();
}

void formOnLine::PlaceHeadings()
{
    // The strip lies right above the grid, at the same left edge.
    const int left = gridRxData->frameWidth();
    for (size_t i = 0; i < kHeadings.size(); ++i) {
        QLabel* label = labelField[i];
        int width = 0;
        // Adds up the spanned columns: for "Batt" at column 6 with span 2 these are columns 6 and
        // 7.
        for (int c = kHeadings[i].column; c < kHeadings[i].column + kHeadings[i].span; ++c)
            width += gridRxData->columnWidth(c);
        // The column position is relative to the grid's viewport, which starts inside the frame;
        // adding the frame width turns it into a position on the strip.
        label->setGeometry(left + gridRxData->columnViewportPosition(kHeadings[i].column), 0, width,
                           label->parentWidget()->height());
    }
}

// Applies the link settings and moves the link one step on. The first activation asks for the
// parameters; a later one, with the parameters in, starts the receiving. UpdateParms calls it too,
// so that the new baud rate reaches the port.
void formOnLine::Form_Activate()
{
    if (!loaded) return;
    PrimaryPort().OverrideHandshaking(1, false, 0);
    PrimaryPort().OverrideSettings(linkBaudRate, false, 8, 1, "n");
    if (PrimaryPort().portNumber != lastPortNumber) {
        lastPortNumber = PrimaryPort().portNumber;
        parmsRequested = false; // a new port, perhaps a new modem
    }
    if (!parmsRequested) {
        RequestCurrentParms();
    } else if (linkState == kLinkParmsIn) {
        // The state changes before the message is shown, so a further activation does not show the
        // message a second time.
        linkState = kLinkReceiving;
        if (!UserParms.Flash.RawDiagsOnly)
            ShowMessage(kNotRawDiags, MessageIcon::None, MessageButtons::Ok, "Programming Error");
    }
    // Refilled at each activation, so changes made to the short ID lists elsewhere show up on
    // return.
    FillOnlineFilterCombo();
}

void formOnLine::RequestCurrentParms()
{
    // Both values are set before the reader opens, since UpdateParms accepts the parameters just
    // in the waiting state and a further activation must not ask again.
    linkState = kLinkWaitingParms;
    parmsRequested = true;
    formParmsGetCurrent* reader = PrepareCurrentParmsRead(*this);
    if (reader == nullptr) return;
    askedReader = reader;
    reader->Show();
}

// With the parameters found, the rate comes from the modem's radio rate and the next activation
// completes the link. Without them the window receives at once at the baud rate the port has.
void formOnLine::UpdateParms(bool parmsWereFound)
{
    if (parmsWereFound && linkState == kLinkWaitingParms) {
        linkBaudRate = RadioRateBaud(UserParms.Flash.RadioRate);
        linkState = kLinkParmsIn;
        // An active window may get no further activation event, so the step is taken here; an
        // inactive one takes it when it is next activated.
        if (IsActiveChild()) Form_Activate();
    } else {
        linkState = kLinkReceiving;
        linkBaudRate = PrimaryPort().baudRate;
    }
}

// --- the packets ---

void formOnLine::RxRawData(const std::string& rxStr)
{
    if (checkPause->isChecked() || linkState != kLinkReceiving) return;
    // Restarted by each chunk, so the timer runs out when the data pauses, and a packet left
    // incomplete is then discarded.
    RestartTimer(timerResponse);
    collectingRows = true;
    scanner.TakeChunk(rxStr, [this](const RawDiagPacket& packet) { TakePacket(packet); });
    // Cleared once the chunk is scanned, so that a later redisplay writes its rows straight to the
    // grid.
    collectingRows = false;
    PutPendingRows();
}

// Stores each decoded packet before the filter is asked, so a record hidden now can appear when
// the filter changes. A packet that fails to decode leaves no record and is counted in engineering
// mode.
void formOnLine::TakePacket(const RawDiagPacket& packet)
{
    OnlineDiagRecord record;
    if (!DecodeRawPacket(packet, AlarmLimits, FilterLimits, CurrentWallClock().Now(), record)) {
        if (EngineerMode) {
            ++rejectedCount;
            labelTestCount->setText(Latin1(DecimalText(rejectedCount)));
        }
        return;
    }
    records.Add(record);
    if (ShowsRecord(record)) ShowRecord(record);
}

// Works as a single shot: it switches itself off until the next chunk starts it. The reset keeps
// the start of a broken packet from being joined to later bytes.
void formOnLine::timerResponse_Timer()
{
    timerResponse.SetEnabled(false);
    scanner.ResetRxRing();
}

// --- the grid ---

std::string formOnLine::CellText(int row, int column) const
{
    const QTableWidgetItem* item = gridRxData->item(row, column);
    return item == nullptr ? std::string() : item->text().toLatin1().toStdString();
}

void formOnLine::SetCellText(int row, int column, const std::string& text)
{
    QTableWidgetItem* item = gridRxData->item(row, column);
    // Items are made on first use and then reused, so a slotted row is updated in place.
    if (item == nullptr) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        gridRxData->setItem(row, column, item);
    }
    item->setText(Latin1(text));
}

bool formOnLine::ShowsRecord(const OnlineDiagRecord& record) const
{
    return optionIdOff->isChecked() || PassesIdFilter(record);
}

// In list mode an ID passes if it is in the list of its own kind, truncated or exact. If it is not
// there, or in selected mode, the text of the filter box decides.
bool formOnLine::PassesIdFilter(const OnlineDiagRecord& record) const
{
    if (optionIdList->isChecked()) {
        const auto& list = record.Truncated ? TruncatedShortIds : ExactShortIds;
        const int16_t count = record.Truncated ? TruncatedShortIdCount : ExactShortIdCount;
        // The count is held between 0 and the array size, so a count out of range cannot take the
        // search past the end.
        const auto end = list.begin() + std::clamp<int>(count, 0, static_cast<int>(list.size()));
        if (std::find(list.begin(), end, record.ShortId) != end) return true;
    }
    // Whole texts are compared, including the two-character prefix that FillOnlineFilterCombo
    // gives its entries.
    return comboFilterIDs->currentText().toLatin1().toStdString() == OnlineIdText(record);
}

// Finds the row of a unit in slotted mode by its ID and its mark, so an exact ID 12 and a
// truncated ID 12 have separate rows. With no match it returns usedRows, the first free row, which
// ShowRecord takes as the sign of a new unit.
int16_t formOnLine::FindSlotRow(const OnlineDiagRecord& record) const
{
    const std::string id = DecimalText(record.ShortId);
    const std::string mark = record.Truncated ? ">" : "=";
    for (int16_t row = 0; row < usedRows; ++row)
        if (CellText(row, 1) == id && CellText(row, 0) == mark) return row;
    return usedRows;
}

void formOnLine::StepDisplayCount()
{
    displayCount += 1;
    if (displayCount >= kDisplayCountWrap) displayCount = 0;
}

// Puts a record in the grid by one of three ways: queued while a chunk is scanned in scroll mode,
// appended at once in scroll mode during a redisplay, or written to its unit's own row in slotted
// mode.
void formOnLine::ShowRecord(const OnlineDiagRecord& record)
{
    const bool scroll = !optionDisplaySlot->isChecked();
    if (scroll && collectingRows) {
        PendingRow pending{OnlineGridTexts(record), std::nullopt};
        // The number is fixed at queueing time, so each row keeps its own although the counter
        // moves on before the rows are written.
        if (EngineerMode && gridRxData->columnCount() > kEngineerColumn)
            pending.displayCount = DecimalText(static_cast<int64_t>(displayCount));
        StepDisplayCount();
        pendingRows.push_back(std::move(pending));
        return;
    }
    int row = 0;
    if (scroll) {
        // The grid starts with 17 empty rows; from the 18th record on, each needs a row of its
        // own.
        if (usedRows >= designRows) gridRxData->insertRow(gridRxData->rowCount());
        row = usedRows;
    } else {
        row = FindSlotRow(record);
        // Both tests are needed: a known unit in a row beyond the design rows is rewritten and
        // must not add another row.
        if (row >= designRows && row >= usedRows) gridRxData->insertRow(gridRxData->rowCount());
    }
    const auto texts = OnlineGridTexts(record);
    for (int c = 0; c < kOnlineGridColumns; ++c) SetCellText(row, c, texts[static_cast<size_t>(c)]);
    if (EngineerMode && gridRxData->columnCount() > kEngineerColumn)
        SetCellText(row, kEngineerColumn, DecimalText(static_cast<int64_t>(displayCount)));
    StepDisplayCount();
    if (scroll) {
        // The new row was written below the 2048 used ones, so removing row 0 brings the total
        // back to 2048 and usedRows stays as it is.
        if (usedRows >= kScrollRowsMax)
            gridRxData->removeRow(0);
        else
            ++usedRows;
        ScrollToNewest();
    } else if (row >= usedRows) {
        ++usedRows;
    }
    gridRxData->setCurrentCell(gridRxData->currentRow() < 0 ? 0 : gridRxData->currentRow(), 0);
}

void formOnLine::PutPendingRows()
{
    if (pendingRows.empty()) return;
    // Shown one by one, each row goes below the used rows, adds a grid row
    // once the design rows are in use, and past kScrollRowsMax takes the
    // oldest row away; rows of this chunk taken away again are not written.
    const int count = static_cast<int>(pendingRows.size());
    const int used = usedRows;
    // With 2040 rows used and 20 pending, 2048 are kept and 12 dropped. All 12 are old rows, so
    // writing starts at row 2028 and ends at row 2047.
    const int kept = std::min(used + count, static_cast<int>(kScrollRowsMax));
    const int dropped = used + count - kept;
    const int droppedOld = std::min(dropped, used);
    // Above 0 just when a single chunk brings more rows than the limit leaves room for: with 0
    // used and 2050 pending, the first 2 are skipped.
    const int firstKept = dropped - droppedOld;
    // Free design rows are filled before new ones are added: with 10 used and 12 pending, 7 go
    // into existing rows and 5 are added.
    const int added = count - std::clamp(designRows - used, 0, count) - firstKept;
    const int currentRow = gridRxData->currentRow();
    QAbstractItemModel* model = gridRxData->model();
    // Rows are added and removed while signals are on, because the view must learn of a changed
    // row count; the blocking below covers the texts alone.
    if (added > 0) model->insertRows(gridRxData->rowCount(), added);
    if (droppedOld > 0) model->removeRows(0, droppedOld);
    int row = used - droppedOld;
    {
        // The view is told of the new texts once, by one repaint, rather than
        // cell by cell.
        const QSignalBlocker quiet(model);
        for (int n = firstKept; n < count; ++n, ++row) {
            const PendingRow& pending = pendingRows[static_cast<size_t>(n)];
            for (int c = 0; c < kOnlineGridColumns; ++c) SetCellText(row, c, pending.texts[static_cast<size_t>(c)]);
            if (pending.displayCount) SetCellText(row, kEngineerColumn, *pending.displayCount);
        }
    }
    gridRxData->viewport()->update();
    pendingRows.clear();
    usedRows = static_cast<int16_t>(kept);
    // The current cell moves up with the rows that were dropped, so it stays on the same record,
    // or goes to row 0 if that record is gone.
    gridRxData->setCurrentCell(currentRow < 0 ? 0 : std::max(currentRow - dropped, 0), 0);
    ScrollToNewest();
}

void formOnLine::ScrollToNewest()
{
    // The newest rows stay in view.
    gridRxData->verticalScrollBar()->setValue(usedRows < designRows ? 0 : usedRows - designRows + 1);
}

void formOnLine::ClearGrid()
{
    // Going through 0 removes the cell items and the added rows; setting designRows directly would
    // keep the old texts in the first rows.
    gridRxData->setRowCount(0);
    gridRxData->setRowCount(designRows);
    gridRxData->setCurrentCell(0, 0);
    usedRows = 0;
    // The numbering restarts with the grid, so after a redisplay the numbers count the rows now
    // shown.
    displayCount = 0;
}

// Rebuilds the grid from the stored records under the current filter and display mode. It ends at
// the top, undoing the scrolling that each shown row caused.
void formOnLine::RedisplayRecords()
{
    ClearGrid();
    const size_t count = records.Count();
    for (size_t index = 0; index < count; ++index) {
        const OnlineDiagRecord& record = records.At(index);
        if (ShowsRecord(record)) ShowRecord(record);
        // The last index, count - 1, stands for the full bar; a single record is left out because
        // the total would be 0.
        if (count > 1) SetPercent(*panelProgress, static_cast<int32_t>(index), static_cast<int32_t>(count - 1));
        // Closing the window empties the records, so the indexes up to the noted count would no
        // longer be valid.
        if (!loaded) break;
    }
    panelProgress->setValue(0);
    gridRxData->scrollToTop();
}

void formOnLine::FillOnlineFilterCombo()
{
    // The selection is kept by position, not by ID: position 5 in a list that now has 3 entries
    // becomes position 2, the last one.
    const int noted = comboFilterIDs->currentIndex();
    {
        const QSignalBlocker quiet(comboFilterIDs);
        comboFilterIDs->clear();
        const auto add = [this](const std::string& prefix, int16_t id) {
            const QString text = Latin1(prefix + DecimalText(id));
            // Skips ID 0 and repeated entries. The prefix is part of the comparison, so the same
            // number may appear once as exact and once as truncated.
            if (id != 0 && comboFilterIDs->findText(text, Qt::MatchExactly) < 0) comboFilterIDs->addItem(text);
        };
        for (int n = 0; n < ExactShortIdCount && n < kShortIdCount; ++n) add("  ", ExactShortIds[n]);
        for (int n = 0; n < TruncatedShortIdCount && n < kShortIdCount; ++n) add("+ ", TruncatedShortIds[n]);
        const int count = comboFilterIDs->count();
        comboFilterIDs->setCurrentIndex(noted < 0 ? 0 : std::min(noted, count - 1));
    }
    // Setting the selection counts as a click on the list.
    if (comboFilterIDs->count() > 0 && optionIdSelected->isChecked()) RedisplayRecords();
}

// --- buttons ---

void formOnLine::buttonClear_Click()
{
    ClearGrid();
    records.Clear();
    rejectedCount = 0;
    labelTestCount->setText(QStringLiteral("0"));
}

void formOnLine::buttonClose_Click() { Unload(); }

// Bytes are ignored during a pause, so a packet cut off by it must not be continued with bytes
// received afterwards.
void formOnLine::checkPause_Click() { scanner.ResetRxRing(); }

// Writes the rows on display to the chosen file as one block of header, lines and a closing blank
// line. Cancelling either question leaves the file alone.
void formOnLine::buttonSave_Click()
{
    const int currentRow = gridRxData->currentRow();
    const int currentColumn = gridRxData->currentColumn();
    const std::string chosen = ChooseReportFile(kReportTitle, reportFile);
    if (chosen.empty()) return;
    if (usedRows == 0) {
        ShowMessage(kNothingToSave);
        return;
    }
    const auto mode = AskReportWriteMode(chosen, kReportTitle, kReportWriteChoices);
    if (!mode) return;
    // The rows in use as the writing starts.
    const int rows = usedRows;
    std::string block = std::string(kOnlineReportHeader) + "\r\n";
    for (int row = 0; row < rows; ++row) {
        std::array<std::string, kOnlineGridColumns> cells;
        for (int c = 0; c < kOnlineGridColumns; ++c) cells[static_cast<size_t>(c)] = CellText(row, c);
        block += OnlineReportLine(cells) + "\r\n";
        if (rows > 1) SetPercent(*panelProgress, row, rows - 1);
        // If the window closes meanwhile, the loop ends and the lines gathered so far are still
        // written.
        if (!loaded) break;
    }
    block += "\r\n";
    WriteReportFile(chosen, block, *mode); // a failed write is not reported
    gridRxData->setCurrentCell(currentRow, currentColumn);
    panelProgress->setValue(0);
}

// --- settings ---

void formOnLine::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
    ConvertToFlag(GetIniValue(Filename, sectionName, "ID List", IniValue(idList)), idList);
    ConvertToFlag(GetIniValue(Filename, sectionName, "ID Selected", IniValue(idSelected)), idSelected);
    ConvertToFlag(GetIniValue(Filename, sectionName, "Slotted Display", IniValue(slottedDisplay)), slottedDisplay);
    reportFile = GetIniValue(Filename, sectionName, "Online Diagnostics File", IniValue(reportFile));
}

void formOnLine::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // A window not opened during the run has nothing new to store, and its saved settings stay as
    // they are.
    if (!wasOpened) return;
    // While the window is open the buttons hold the latest choice; after closing, the flags stored
    // by Form_Unload are used.
    if (loaded) StoreOptions();
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Write(sectionName, "ID List", idList);
    writer.Write(sectionName, "ID Selected", idSelected);
    writer.Write(sectionName, "Slotted Display", slottedDisplay);
    writer.Write(sectionName, "Online Diagnostics File", reportFile);
    writer.Commit();
}

} // namespace zelt
