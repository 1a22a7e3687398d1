/*
 * Shows four modem time-outs for each used radio rate in a grid of number boxes and writes the
 * edited ones back to the user configuration. One table ties each column of boxes to its record
 * array, and loading, reading and storing all loop over it. Values go from UserParms to the
 * private FormParms and into the boxes; on OK the changed boxes go back to FormParms and from
 * there to UserParms. Cancel unloads the window without that last step.
 */
#include "editors/formmdmtimes.h"

#include "shell/editorcontrols.h"
#include "model/conversions.h"
#include "valtrix/valtrix.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelt {

namespace {
// The boxes of each column.
constexpr BoxDesign kDesigns[4] = {
    {.numMin = 20, .numMax = 40, .maxLength = 10, .text = "20"},
    {.numMin = 30, .numMax = 90, .maxLength = 10, .text = "30"},
    {.numMin = 2, .numMax = 10, .maxLength = 10, .text = "10"},
    {.numMin = 4, .numMax = 28, .maxLength = 10, .text = "4"},
};
} // namespace

// The order here must match kDesigns, kHeads and kNames, because one column number indexes all
// four. Pointers to members let the table be shared by all instances of the window.
const std::array<formMdmTimes::Column, 4> formMdmTimes::kColumns = {{
    {&formMdmTimes::textT1Time, &FlashConfigRecord::T1Time},
    {&formMdmTimes::textExtendedT1Time, &FlashConfigRecord::ExtendedT1Time},
    {&formMdmTimes::textT2Time, &FlashConfigRecord::T2Time},
    {&formMdmTimes::textExtendedT2Time, &FlashConfigRecord::ExtendedT2Time},
}};

formMdmTimes::formMdmTimes()
{
    setObjectName(QStringLiteral("formMdmTimes"));
    SetCaption(QStringLiteral("Edit Modem Timing"));

    frameModemTimes = new QGroupBox(QStringLiteral("Modem Times:"), this);
    auto* grid = new QGridLayout(frameModemTimes);
    static constexpr const char* kHeads[4] = {"         T1", "Extended T1", "         T2", "Extended T2"};
    for (int c = 0; c < 4; ++c) {
        labelGeneral[c] = new QLabel(QString::fromLatin1(kHeads[c]), frameModemTimes);
        grid->addWidget(labelGeneral[c], 0, c + 1);
    }
    static constexpr const char* kRates[kUsedRateCount] = {"&4800:", "&9600:", "&19200 2fsk:", "19&200 4fsk:",
                                                          "&38400 4fsk:"};
    static constexpr const char* kNames[4] = {"textT1Time", "textExtendedT1Time", "textT2Time",
                                              "textExtendedT2Time"};
    for (int r = 0; r < kUsedRateCount; ++r) {
        labelBaud[r] = new QLabel(QString::fromLatin1(kRates[r]), frameModemTimes);
        grid->addWidget(labelBaud[r], r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            Valtrix* box = NewNumberBox(frameModemTimes, QStringLiteral("%1(%2)").arg(QLatin1String(kNames[c])).arg(r),
                                        kDesigns[c]);
            (this->*kColumns[c].boxes)[r] = box;
            MakeDragBox(box);
            grid->addWidget(box, r + 1, c + 1);
        }
        // Gives the label's Alt key to the T1 box of its row. The first column must therefore be
        // filled before this line.
        labelBaud[r]->setBuddy((this->*kColumns[0].boxes)[r]->TextEntry());
    }
    labelGeneral[5] = new QLabel(QStringLiteral("Note: All times are displayed in mS."), this);

    QHBoxLayout* buttons = NewOkCancelRow(this, buttonOK, buttonCancel);
    // Saving comes before unloading because SaveChanges takes the values from the boxes of the
    // loaded window.
    connect(buttonOK, &QPushButton::clicked, this, [this] {
        SaveChanges();
        Unload();
    });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { Unload(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameModemTimes);
    layout->addWidget(labelGeneral[5]);
    layout->addLayout(buttons);
}

void formMdmTimes::Form_Load()
{
    ChildForm::Form_Load();
    // The boxes get their design state first and the stored values afterwards. In the reverse
    // order the reset would overwrite the values just shown.
    for (int c = 0; c < 4; ++c)
        for (Valtrix* box : this->*kColumns[c].boxes) ResetNumberBox(box, kDesigns[c]);
    UpdateChanges();
}

void formMdmTimes::UpdateChanges()
{
    if (!loaded) return;
    FormParms = UserParms;
    DisplayTimes();
}

void formMdmTimes::DisplayTimes()
{
    for (int c = 0; c < 4; ++c) {
        const auto& values = FormParms.Flash.*kColumns[c].field;
        for (int r = 0; r < kUsedRateCount; ++r) {
            Valtrix* box = (this->*kColumns[c].boxes)[r];
            box->SetNumVal(values[r]);
            // The text is read back from the box, not formed from the value, so that GetTimes
            // compares with exactly what the box displayed.
            shownTexts_[c][r] = box->Text();
        }
    }
}

void formMdmTimes::GetTimes()
{
    for (int c = 0; c < 4; ++c) {
        auto& values = FormParms.Flash.*kColumns[c].field;
        for (int r = 0; r < kUsedRateCount; ++r) {
            const Valtrix* box = (this->*kColumns[c].boxes)[r];
            // An unedited box is recognised by its text. If a field holds 15 although its box
            // starts at 20, it stays 15 until the technician changes the text.
            if (box->Text() == shownTexts_[c][r]) continue; // not edited
            StoreWhole(box->NumVal(), values[r]);
        }
    }
}

void formMdmTimes::SaveChanges()
{
    // Reading the boxes of a window that is not loaded loads it, and its load
    // fills them from UserParms.
    if (!IsFormLoaded() && !LoadHidden()) return;
    GetTimes();
    for (const Column& column : kColumns) {
        const auto& from = FormParms.Flash.*column.field;
        auto& to = UserParms.Flash.*column.field;
        // Only these elements are copied, so the rest of UserParms keeps any changes made
        // elsewhere since this window took its copy.
        std::copy_n(from.begin(), kUsedRateCount, to.begin());
    }
}

} // namespace zelt
