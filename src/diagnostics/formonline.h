// The online diagnostics window: listens on the primary port to the raw
// diagnostic packets a modem set up for raw diagnostics streams, shows each
// accepted unit reading in the grid (one row per unit or one per packet),
// marks the readings beyond the alarm limits, filters the rows by short ID,
// redraws the grid from the last 2048 readings, and writes the grid to the
// report "ondiags.txt".
//
// Link state: 1 while the modem's parameters are read (to learn its radio
// rate), 2 once they are in, 0 while receiving; bytes are taken in only in 0.
#pragma once

#include "comm/commclient.h"
#include "model/onlinediags.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zelt {

enum OnLineLinkState : int32_t {
    kLinkReceiving = 0,
    kLinkWaitingParms = 1,
    kLinkParmsIn = 2,
};

class formOnLine : public ChildForm, public CommClient, public ParmsListener {
    Q_OBJECT

public:
    formOnLine();
    ~formOnLine() override;

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    // --- primary port ---
    void RxRawData(const std::string& rxStr) override;

    // --- the current-parameters reader has closed ---
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override;

    Q_INVOKABLE void Form_Activate() override;

    // --- the engine ---
    void ResetRxRing() { scanner.ResetRxRing(); }
    void timerResponse_Timer();

    // --- the grid ---
    void ShowRecord(const OnlineDiagRecord& record);
    bool PassesIdFilter(const OnlineDiagRecord& record) const;
    int16_t FindSlotRow(const OnlineDiagRecord& record) const;
    void ClearGrid();
    void RedisplayRecords();
    void FillOnlineFilterCombo();

    // --- what the controls do ---
    void buttonSave_Click();
    void buttonClear_Click();
    void buttonClose_Click();
    void checkPause_Click();

    // --- controls ---
    QTableWidget* gridRxData = nullptr;
    // The headings above the grid, each over its column or its two columns
    // (a value and its alarm mark).
    std::array<QLabel*, 7> labelField{};
    QGroupBox* frameDisplaySelection = nullptr;
    QRadioButton* optionDisplaySlot = nullptr;
    QRadioButton* optionDisplayScroll = nullptr;
    QGroupBox* frameFilterSelection = nullptr;
    QRadioButton* optionIdSelected = nullptr;
    QRadioButton* optionIdList = nullptr;
    QRadioButton* optionIdOff = nullptr;
    QComboBox* comboFilterIDs = nullptr;
    QProgressBar* panelProgress = nullptr;
    QPushButton* buttonSave = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonClose = nullptr;
    QCheckBox* checkPause = nullptr;
    QLabel* labelTestCount = nullptr;
    QLabel* labelNote = nullptr;
    FormTimer timerResponse{300};

    // --- for tests ---
    int32_t LinkState() const { return linkState; }
    int32_t LinkBaudRate() const { return linkBaudRate; }
    int16_t UsedRows() const { return usedRows; }
    const OnlineRecordRing& Records() const { return records; }
    const RawDiagScanner& Scanner() const { return scanner; }
    const std::string& ReportFileName() const { return reportFile; }
    // The texts of a grid cell (empty for a cell never written).
    std::string CellText(int row, int column) const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void SetUpGrid();
    // Puts each heading over its columns as they are now.
    void PlaceHeadings();
    void RequestCurrentParms();
    void TakePacket(const RawDiagPacket& packet);
    void SetCellText(int row, int column, const std::string& text);
    bool ShowsRecord(const OnlineDiagRecord& record) const;
    void StoreOptions();
    void StepDisplayCount();
    // The scroll display's rows of one received chunk, put into the grid
    // together once the chunk is taken: the rows and the view end as if each
    // had been shown in turn, with one insertion, one removal and one scroll.
    void PutPendingRows();
    void ScrollToNewest();

    RawDiagScanner scanner;
    OnlineRecordRing records;
    int32_t linkState = kLinkWaitingParms;
    bool parmsRequested = false;
    int32_t linkBaudRate = 9600;
    int16_t lastPortNumber = 0;
    int16_t usedRows = 0;
    int16_t designRows = 17;
    double displayCount = 0;
    int32_t rejectedCount = 0;
    std::string reportFile;
    bool idList = false;
    bool idSelected = false;
    bool slottedDisplay = false;
    struct PendingRow {
        std::array<std::string, kOnlineGridColumns> texts;
        std::optional<std::string> displayCount; // engineering mode's column
    };
    bool collectingRows = false;
    std::vector<PendingRow> pendingRows;
    QPointer<formParmsGetCurrent> askedReader;
};

} // namespace zelt
