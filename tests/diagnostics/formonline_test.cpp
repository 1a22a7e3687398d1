// The online diagnostics window on the primary port, with the diagnostics
// test window's packet generator on the secondary port of a null-modem line.
#include "diagnostics/formonline.h"

#include "comm/classcomm.h"
#include "diagnostics/formdiagtst.h"
#include "model/alarmfilter.h"
#include "model/configrecord.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"
#include "support/twoportfixture.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

namespace zelt {
namespace {

// Runs the online diagnostics window at one end of the simulated line and the test window's packet
// generator at the other. A test calls Open first, which brings the link to the receiving state,
// and only then Generate, which ends by showing the window under test again. Packets can also be
// handed straight to RxRawData, which leaves the generator out.
class OnLineWindow : public test::TwoPortWindowTest {
protected:
    void SetUp() override
    {
        test::TwoPortWindowTest::SetUp();
        // The lowest RSSI without a mark is -100 dBm here, so the report test's -101 gets "<" and
        // its -87 does not. The filter limits are wide enough to let through the readings these
        // tests use.
        AlarmLimits = {-100, -40, 0, 50, 11, 15, 1, 4, 1, 4};
        FilterLimits = {-200, 0, -50, 100, 0, 25.5f, 0, 25.5f, 0, 25.5f};
    }
    void TearDown() override
    {
        // The limits and the modem parameters are shared state outside this fixture, so they are
        // put back here, or one test's values would reach the next.
        ResetAlarmFilterRecords();
        UserParms = ConfigRecord{};
        test::TwoPortWindowTest::TearDown();
    }

    formDiagTst& Modem() { return *qobject_cast<formDiagTst*>(catalog().Form("formDiagTst")); }
    formOnLine& Window() { return *qobject_cast<formOnLine*>(catalog().Form("formOnLine")); }

    // Opens the window; the parameter reader is dismissed and its answer
    // given by hand: a modem with that radio rate, set up for raw diagnostics.
    formOnLine& Open(int32_t radioRate)
    {
        // The window is looked up only after the queued events have run, because opening it also
        // brings up the parameter reader that has to be dismissed.
        catalog().Open("formOnLine");
        ProcessEvents();
        formOnLine& form = Window();
        DismissParmsReader(form);
        EXPECT_TRUE(form.IsActiveChild());
        EXPECT_EQ(form.LinkState(), kLinkWaitingParms);
        // The parameters must be in UserParms before UpdateParms(true) is called, since that call
        // only says that reading succeeded. Until then the link stays in kLinkWaitingParms.
        UserParms.Flash.RadioRate = radioRate;
        UserParms.Flash.RawDiagsOnly = true;
        form.UpdateParms(true);
        EXPECT_EQ(form.LinkState(), kLinkReceiving);
        return form;
    }

    // The packet generator on the secondary port: IDs 1500 to 1502 (short ID
    // 476, truncated), RSSI 60..62, temperature 20..22, battery 120..122,
    // forward power 40..42 and reverse 5..7, stepping with each packet.
    void Generate(int packets)
    {
        catalog().Open("formDiagTst");
        ProcessEvents();
        formDiagTst& modem = Modem();
        modem.optionSecondaryComm->click();
        modem.optionOnline->click();
        modem.textMasterID->SetNumVal(7);
        modem.textStartRemoteID->SetNumVal(1500);
        modem.textEndRemoteID->SetNumVal(1502);
        // The ranges are three values wide, like the ID range, so IDs and readings step together:
        // packet 1 is 1500 with RSSI 60, packet 3 is 1502 with 62, and packet 4 starts again at
        // 1500 with 60.
        const std::pair<Valtrix*, double> limits[] = {
            {modem.textStartRssi, 60},  {modem.textEndRssi, 62},  {modem.textStartTemp, 20}, {modem.textEndTemp, 22},
            {modem.textStartBatt, 120}, {modem.textEndBatt, 122}, {modem.textStartFwdP, 40}, {modem.textEndFwdP, 42},
            {modem.textStartRevP, 5},   {modem.textEndRevP, 7}};
        for (const auto& [box, value] : limits) box->SetNumVal(value);
        modem.valtrixOfPackets->SetNumVal(packets);
        // The delay is found by its text, so the order of the list does not matter. With no delay
        // between packets, the single Pump after Start is enough to bring them all across. A
        // failed ASSERT_GE leaves only this helper, not the calling test.
        const int delay = modem.comboPacketDelay->findText(QStringLiteral("0.000"));
        ASSERT_GE(delay, 0);
        modem.comboPacketDelay->setCurrentIndex(delay);
        modem.buttonStart->click();
        line.Pump();
        Window().Show(); // back to the window under test
        ProcessEvents();
    }

    test::ScriptedFileDialog files;
    test::FakeWallClock clock{{2024, 3, 5, 9, 7, 3}};
    // Must stay declared after clock: it refers to that object, and members are built in
    // declaration order and destroyed in reverse.
    test::ScopedWallClock useClock{clock};
};

TEST_F(OnLineWindow, RadioRateSetsTheLinkRate)
{
    formOnLine& form = Open(4);
    EXPECT_EQ(form.LinkBaudRate(), 38400);
    EXPECT_EQ(line.primaryEnd.Settings(), "38400,n,8,1");
    // Open sets RawDiagsOnly, which is why no message is expected here.
    EXPECT_TRUE(messages.messages.empty()) << "the modem sends raw diagnostics";
}

// Each heading stands over its value's column and the alarm mark's beside it;
// the grid shows no header of its own beside them.
TEST_F(OnLineWindow, EachHeadingSpansItsColumns)
{
    formOnLine& form = Open(4);
    QTableWidget* grid = form.gridRxData;
    EXPECT_TRUE(grid->horizontalHeader()->isHidden());
    struct Expected {
        const char* text;
        int column;
        int span;
    };
    // Column 0 holds the mark for exact or truncated IDs and has no heading. The seven spans cover
    // the other columns without a gap: 1 + 5 * 2 + 1 = 12, that is columns 1 to 12.
    const Expected headings[] = {{"Short ID", 1, 1},  {"RSSI\n(dBm)", 2, 2}, {"Temp\n(C)", 4, 2}, {"Batt\n(V)", 6, 2},
                                 {"FwdP\n(W)", 8, 2}, {"RevP\n(W)", 10, 2},  {"Time", 12, 1}};
    ASSERT_EQ(form.labelField.size(), std::size(headings));
    const int gridTop = grid->mapTo(&form, QPoint(0, 0)).y();
    for (size_t i = 0; i < std::size(headings); ++i) {
        const Expected& heading = headings[i];
        const QLabel* label = form.labelField[i];
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(heading.text));
        EXPECT_TRUE(label->isVisibleTo(&form)) << heading.text;
        const QRect shown(label->mapTo(&form, QPoint(0, 0)), label->size());
        // columnViewportPosition counts from the viewport, not from the grid's outer edge, so the
        // point is mapped from the viewport. Both sides are then in the form's coordinates and can
        // be compared.
        const int left = grid->viewport()->mapTo(&form, QPoint(grid->columnViewportPosition(heading.column), 0)).x();
        int width = 0;
        for (int c = heading.column; c < heading.column + heading.span; ++c) width += grid->columnWidth(c);
        EXPECT_EQ(shown.left(), left) << heading.text;
        EXPECT_EQ(shown.width(), width) << heading.text;
        EXPECT_LE(shown.bottom(), gridTop) << heading.text << " stands above the grid";
        // A label narrower than its minimum size hint would cut off its text, even when it matches
        // the columns exactly.
        EXPECT_GE(shown.width(), label->minimumSizeHint().width()) << heading.text;
    }
}

TEST_F(OnLineWindow, GeneratorFillsTheGridInBothDisplaysAndTheReportHoldsItsRows)
{
    formOnLine& form = Open(1);
    Generate(6);
    // Six packets over three IDs give two rounds. The scrolling display therefore has six rows,
    // and the slotted one below has three.
    ASSERT_EQ(form.Records().Count(), 6u);
    ASSERT_EQ(form.UsedRows(), 6);
    EXPECT_EQ(form.gridRxData->columnCount(), 13);
    EXPECT_EQ(form.CellText(0, 0), ">");
    // 1500 is above the 1023 that a short ID can hold, so it shows as 1500 - 1024 = 476 with the
    // ">" mark. Battery and power arrive in tenths: 120 becomes 12.0 and 40 becomes 4.0.
    EXPECT_EQ(form.CellText(0, 1), "476");
    EXPECT_EQ(form.CellText(0, 2), "-60");
    EXPECT_EQ(form.CellText(0, 6), "12.0");
    EXPECT_EQ(form.CellText(0, 8), "4.0");
    EXPECT_EQ(form.CellText(0, 12), "09:07:03  03/05/2024");

    // Slotted: one row per unit, each with its latest reading.
    form.optionDisplaySlot->click();
    EXPECT_EQ(form.UsedRows(), 3);
    EXPECT_EQ(form.CellText(0, 1), "476");
    EXPECT_EQ(form.CellText(1, 1), "477");
    EXPECT_EQ(form.CellText(2, 1), "478");

    // The report, a new file then appended to.
    const std::string path = dir.file("ondiags.txt");
    // The expected text is built from the cells as displayed, so this checks that saving writes
    // the rows of the current display. The exact layout of a line is pinned by the fixed-clock
    // test below.
    std::string block = std::string(kOnlineReportHeader) + "\r\n";
    for (int row = 0; row < 3; ++row) {
        std::array<std::string, kOnlineGridColumns> cells;
        for (int c = 0; c < kOnlineGridColumns; ++c) cells[static_cast<size_t>(c)] = form.CellText(row, c);
        block += OnlineReportLine(cells) + "\r\n";
    }
    block += "\r\n";
    files.Choose(path);
    form.buttonSave->click();
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_EQ(files.calls[0].settings.DialogTitle, "Save Diagnostics Text File As");
    EXPECT_EQ(files.calls[0].settings.FilterIndex, 2);
    EXPECT_EQ(test::TempDir::ReadFile(path), block);
    EXPECT_EQ(form.ReportFileName(), path);

    // Both answers are queued before the click, because the file dialog and the question are
    // answered while the click is being handled.
    files.Choose(path);
    messages.answers.push_back(MessageAnswer::No);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), block + block);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, path + " already exists!\r\nClick Yes to Over-Write.\r\n"
                                                "Click No to Append data to end of file.\r\nClick Cancel to do nothing.");
    EXPECT_EQ(messages.messages[0].title, "Save Diagnostics Text File As");
}

TEST_F(OnLineWindow, ReportLinesAreExactWithAFixedClock)
{
    formOnLine& form = Open(1);
    // Exact unit 5: -87 dBm, 25 C, 13.2 V, no power readings; then truncated
    // unit 5 with the RSSI below its alarm limit.
    const RawDiagPacket exact = {0, 5, 87, 25, 132, 0, 0, 0, static_cast<uint8_t>(256 - (5 + 87 + 25 + 132) % 256)};
    // The last byte makes the whole packet sum to a multiple of 256. Here the other bytes give
    // 279, so it is 512 - 279 = 233; the exact packet gives 249 and needs 7. The 16 in the first
    // byte marks a truncated ID.
    const RawDiagPacket truncated = {16, 5, 101, 25, 132, 0, 0, 0,
                                     static_cast<uint8_t>((512 - (16 + 5 + 101 + 25 + 132)) % 256)};
    // Two stray bytes stand between the packets. The receiver has to pass over them and still find
    // the second packet.
    form.RxRawData(std::string(exact.begin(), exact.end()) + "\x55\x55" + std::string(truncated.begin(), truncated.end()));
    ASSERT_EQ(form.UsedRows(), 2);
    const std::string path = dir.file("report.txt");
    files.Choose(path);
    form.buttonSave->click();
    // A power reading of zero prints as "-", and the mark column stays blank for a reading within
    // its limits.
    EXPECT_EQ(test::TempDir::ReadFile(path),
              "-   ID  RSSI A  Temp A  Batt A  Fwd A  Rev A      Time        Date\r\n"
              "=    5   -87      25    13.2      -      -    09:07:03  03/05/2024\r\n"
              ">    5  -101 <    25    13.2      -      -    09:07:03  03/05/2024\r\n"
              "\r\n");
}

TEST_F(OnLineWindow, FiltersPauseAndSilence)
{
    formOnLine& form = Open(1);
    SetFilterIds({1501});
    // The list holds full IDs while packets carry short ones, so the short ID lists are built
    // after the filter IDs are set.
    BuildShortIdLists();
    Generate(6);
    ASSERT_EQ(form.UsedRows(), 6);

    form.optionIdList->click(); // only unit 1501, short ID 477 truncated
    EXPECT_EQ(form.UsedRows(), 2);
    EXPECT_EQ(form.CellText(0, 1), "477");
    // Switching the filter off brings all six rows back: filtering hides records and does not
    // delete them.
    form.optionIdOff->click();
    EXPECT_EQ(form.UsedRows(), 6);

    // A packet cut by silence is dropped; Pause loses what comes meanwhile.
    const RawDiagPacket p = {0, 9, 87, 25, 132, 0, 0, 0, static_cast<uint8_t>(256 - (9 + 87 + 25 + 132) % 256)};
    const std::string bytes(p.begin(), p.end());
    form.RxRawData(bytes.substr(0, 4));
    // Ticking the timer by hand stands for the silence, so the test need not wait. The four bytes
    // already received are dropped, and the five that follow cannot make a packet by themselves.
    form.timerResponse.Tick();
    form.RxRawData(bytes.substr(4));
    EXPECT_EQ(form.UsedRows(), 6);
    form.checkPause->click();
    form.RxRawData(bytes);
    EXPECT_EQ(form.UsedRows(), 6);
    form.checkPause->click();
    form.RxRawData(bytes);
    // One row more, not two: the packet received during the pause is not kept for later.
    EXPECT_EQ(form.UsedRows(), 7);

    form.buttonClear->click();
    EXPECT_EQ(form.UsedRows(), 0);
    EXPECT_EQ(form.Records().Count(), 0u);
    files.Choose(dir.file("none.txt"));
    form.buttonSave->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "There is no Online Diagnostics to save yet!");
}

TEST_F(OnLineWindow, ScrollRowsOfAChunkGoInTogetherInArrivalOrder)
{
    formOnLine& form = Open(1);
    // Packets of units 0 to 255, exact and truncated in turn, RSSI stepping.
    std::string stream;
    for (int n = 0; n < 4400; ++n) {
        RawDiagPacket p = {static_cast<uint8_t>(n % 2 == 0 ? 0 : 16), static_cast<uint8_t>(n % 256),
                           static_cast<uint8_t>(60 + n % 40), 25, 132, 0, 0, 0, 0};
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < p.size(); ++i) sum += p[i];
        // Sets the checksum so that the nine bytes sum to 0 modulo 256. For n = 0 the others give
        // 60 + 25 + 132 = 217, and the last byte is 39.
        p[8] = static_cast<uint8_t>((0u - sum) & 255);
        stream.append(p.begin(), p.end());
    }
    int inserted = 0;
    int removed = 0;
    // These count signals, not rows, so a chunk that adds fifty rows in one insertion counts as
    // one.
    QObject::connect(form.gridRxData->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(form.gridRxData->model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    // The fixed seed repeats the same chunk sizes on every run of a build, so a failing chunk
    // number can be found again.
    std::mt19937 random(121);
    size_t at = 0;
    int chunks = 0;
    int expectedCurrent = 0;
    while (at < stream.size()) {
        // Chunks of any size, one of them holding more packets than the grid keeps.
        const size_t size = std::min(stream.size() - at, chunks == 3 ? 2100 * kRawDiagPacketSize
                                                                      : std::uniform_int_distribution<size_t>(1, 600)(random));
        if (chunks == 12) {
            form.gridRxData->setCurrentCell(100, 3); // the technician looks at an older row
            expectedCurrent = 100;
        }
        const size_t before = form.Records().Count();
        // Counts the packets whose last byte arrives in this chunk. With at = 10 and size = 20 it
        // is 30 / 9 - 10 / 9 = 3 - 1 = 2, so a packet split between chunks belongs to the later
        // one.
        const size_t packets = (at + size) / kRawDiagPacketSize - at / kRawDiagPacketSize;
        inserted = removed = 0;
        form.RxRawData(stream.substr(at, size));
        at += size;
        ++chunks;
        EXPECT_LE(inserted, 1) << "chunk " << chunks;
        EXPECT_LE(removed, 1) << "chunk " << chunks;

        const size_t count = form.Records().Count();
        // The store keeps the newest 2048 records. From 2000 records, 100 more packets leave 2048,
        // and the 52 oldest drop out.
        ASSERT_EQ(count, std::min<size_t>(before + packets, 2048));
        ASSERT_EQ(static_cast<size_t>(form.UsedRows()), count) << "chunk " << chunks;
        // The grid never has fewer than 17 rows; those beyond UsedRows are empty.
        EXPECT_EQ(form.gridRxData->rowCount(), std::max<int>(17, form.UsedRows()));
        // Rows leaving the top take the current row up with them.
        expectedCurrent = std::max<int>(expectedCurrent - static_cast<int>(before + packets - count), 0);
        // Once the store is full, each new packet pushes one row out. If 30 arrive, current row
        // 100 becomes 70, so the selection stays on the same record until that record leaves, and
        // then rests at row 0.
        EXPECT_EQ(form.gridRxData->currentRow(), expectedCurrent) << "chunk " << chunks;
        EXPECT_EQ(form.gridRxData->currentColumn(), 0);
    }
    ASSERT_EQ(form.UsedRows(), 2048);
    // Compares every cell with its record, which would show rows left stale or out of order by the
    // grouped insertions and removals.
    for (int row = 0; row < 2048; ++row) {
        const auto texts = OnlineGridTexts(form.Records().At(static_cast<size_t>(row)));
        for (int c = 0; c < kOnlineGridColumns; ++c)
            ASSERT_EQ(form.CellText(row, c), texts[static_cast<size_t>(c)]) << "row " << row << " column " << c;
    }
    // The last packet is the newest row.
    EXPECT_EQ(form.CellText(2047, 1), std::to_string((4400 - 1) % 256));
}

} // namespace
} // namespace zelt
