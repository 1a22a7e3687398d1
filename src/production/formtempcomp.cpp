/*
 * Builds the RSSI temperature-compensation window in its constructor: a centred prompt above two
 * bold level lines, a grid of three readings and a row of buttons. The window is the Qt parent of
 * the widgets, so they go with it. Cancel is connected to buttonCancel_Click, which unloads the
 * window.
 */
#include "production/formtempcomp.h"

#include "shell/editorcontrols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelt {

formTempComp::formTempComp()
{
    setObjectName(QStringLiteral("formTempComp"));
    SetCaption(QStringLiteral("RSSI Temp Comp"));

    labelProg = NewValueLabel(this, "labelProg", "Getting Current Settings...");
    labelFreqLevel = NewValueLabel(this, "labelFreqLevel", "Please Wait");
    labelTempLevel = NewValueLabel(this, "labelTempLevel", "");
    labelProg->setMinimumWidth(260);
    // Taken from a label already in the window, so the bold copy differs from the prompt's font
    // only in weight.
    QFont bold = labelFreqLevel->font();
    bold.setBold(true);
    for (QLabel* label : {labelProg, labelFreqLevel, labelTempLevel}) label->setAlignment(Qt::AlignCenter);
    labelFreqLevel->setFont(bold);
    labelTempLevel->setFont(bold);

    labelSavedA2D = NewValueLabel(this, "labelSavedA2D", "");
    labelTemperature = NewValueLabel(this, "labelTemperature", "0 C");
    labelRssiA2D = NewValueLabel(this, "labelRssiA2D", "");
    static constexpr const char* kCaptions[3] = {"Saved A/D:", "Temperature:", "RSSI A/D Value:"};
    // The order must match kCaptions, because the loop pairs them by index: row 1 sets
    // "Temperature:" beside labelTemperature.
    const std::array<QLabel*, 3> values = {labelSavedA2D, labelTemperature, labelRssiA2D};
    auto* readings = new QGridLayout;
    for (size_t i = 0; i < labelDiagnostics.size(); ++i) {
        labelDiagnostics[i] = new QLabel(QString::fromLatin1(kCaptions[i]), this);
        labelDiagnostics[i]->setObjectName(QStringLiteral("labelDiagnostics%1").arg(i));
        readings->addWidget(labelDiagnostics[i], static_cast<int>(i), 0);
        readings->addWidget(values[i], static_cast<int>(i), 1, Qt::AlignRight);
    }
    readings->setColumnStretch(0, 1);
    // Room for the widest temperature text, so that the column does not shift when "0 C" becomes
    // "-40 C".
    readings->setColumnMinimumWidth(1, labelTemperature->fontMetrics().horizontalAdvance(QStringLiteral("-000 C")));

    // The five captions use different Alt letters (O, K, S, L, C); a new caption needs one that is
    // still free.
    buttonOK = NewNamedButton(this, "buttonOK", "&OK",
                         "Tells Unit to sample the RSSI A/D for the given RSSI / Temperature Point.");
    buttonSkip = NewNamedButton(this, "buttonSkip", "S&kip", "Skips to next RSSI and/or Temperature Point.");
    buttonSkipToEnd = NewNamedButton(this, "buttonSkipToEnd", "&Skip to End",
                                "Skips to End to Build and/or Program Temperature Table.");
    buttonClear = NewNamedButton(this, "buttonClear", "C&lear", "Clears the Current Temperature Table in the Unit.");
    buttonCancel = NewNamedButton(this, "buttonCancel", "&Cancel", "Closes this Utility.");
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {buttonOK, buttonSkip, buttonSkipToEnd, buttonClear, buttonCancel})
        buttons->addWidget(button);

    // Becomes the window's own layout; `readings` and `buttons`, created without a parent, are
    // owned by it once added.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelProg);
    layout->addWidget(labelFreqLevel);
    layout->addWidget(labelTempLevel);
    layout->addSpacing(6);
    layout->addLayout(readings);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void formTempComp::buttonCancel_Click() { Unload(); }

} // namespace zelt
