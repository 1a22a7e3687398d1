// The modem timing editor "Edit Modem Timing": the T1, extended T1, T2 and
// extended T2 time-outs of the user configuration for each of the five radio
// rates, edited in a private copy and stored by SaveChanges.
#pragma once

#include "model/configrecord.h"
#include "shell/childform.h"

#include <QString>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace zelt {

class Valtrix;

class formMdmTimes : public ChildForm {
    Q_OBJECT

public:
    formMdmTimes();


    // When loaded: refills the copy from UserParms and shows it.
    Q_INVOKABLE void UpdateChanges();
    // Reads the boxes (loading the window hidden first when it is not loaded)
    // and stores rates 0 to 4 of the four arrays in UserParms.
    Q_INVOKABLE void SaveChanges();

    ConfigRecord FormParms;

    QGroupBox* frameModemTimes = nullptr;
    std::array<QLabel*, kUsedRateCount> labelBaud{};
    std::array<QLabel*, 6> labelGeneral{};
    std::array<Valtrix*, kUsedRateCount> textT1Time{};
    std::array<Valtrix*, kUsedRateCount> textExtendedT1Time{};
    std::array<Valtrix*, kUsedRateCount> textT2Time{};
    std::array<Valtrix*, kUsedRateCount> textExtendedT2Time{};
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

protected:
    void Form_Load() override;

private:
    // One column of the grid and the record array it edits.
    struct Column {
        std::array<Valtrix*, kUsedRateCount> formMdmTimes::*boxes;
        std::array<int16_t, kRateCount> FlashConfigRecord::*field;
    };
    static const std::array<Column, 4> kColumns;

    void DisplayTimes();
    void GetTimes();

    // What each box showed when last filled: a box the technician left alone
    // keeps its field as the record holds it, also a value outside its range.
    std::array<std::array<QString, kUsedRateCount>, 4> shownTexts_;
};

} // namespace zelt
