#include "production/formtempcomp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelt {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(tip));
    return button;
}

} // namespace

formTempComp::formTempComp()
{
    setObjectName(QStringLiteral("formTempComp"));
    SetCaption(QStringLiteral("RSSI Temp Comp"));

    labelProg = NewLabel(this, "labelProg", "Getting Current Settings...");
    labelFreqLevel = NewLabel(this, "labelFreqLevel", "Please Wait");
    labelTempLevel = NewLabel(this, "labelTempLevel", "");
    labelProg->setMinimumWidth(260);
    QFont bold = labelFreqLevel->font();
    bold.setBold(true);
    for (QLabel* label : {labelProg, labelFreqLevel, labelTempLevel}) label->setAlignment(Qt::AlignCenter);
    labelFreqLevel->setFont(bold);
    labelTempLevel->setFont(bold);

    labelSavedA2D = NewLabel(this, "labelSavedA2D", "");
    labelTemperature = NewLabel(this, "labelTemperature", "0 C");
    labelRssiA2D = NewLabel(this, "labelRssiA2D", "");
    static constexpr const char* kCaptions[3] = {"Saved A/D:", "Temperature:", "RSSI A/D Value:"};
    const std::array<QLabel*, 3> values = {labelSavedA2D, labelTemperature, labelRssiA2D};
    auto* readings = new QGridLayout;
    for (size_t i = 0; i < labelDiagnostics.size(); ++i) {
        labelDiagnostics[i] = new QLabel(QString::fromLatin1(kCaptions[i]), this);
        labelDiagnostics[i]->setObjectName(QStringLiteral("labelDiagnostics%1").arg(i));
        readings->addWidget(labelDiagnostics[i], static_cast<int>(i), 0);
        readings->addWidget(values[i], static_cast<int>(i), 1, Qt::AlignRight);
    }
    readings->setColumnStretch(0, 1);
    readings->setColumnMinimumWidth(1, labelTemperature->fontMetrics().horizontalAdvance(QStringLiteral("-000 C")));

    buttonOK = NewButton(this, "buttonOK", "&OK",
                         "Tells Unit to sample the RSSI A/D for the given RSSI / Temperature Point.");
    buttonSkip = NewButton(this, "buttonSkip", "S&kip", "Skips to next RSSI and/or Temperature Point.");
    buttonSkipToEnd = NewButton(this, "buttonSkipToEnd", "&Skip to End",
                                "Skips to End to Build and/or Program Temperature Table.");
    buttonClear = NewButton(this, "buttonClear", "C&lear", "Clears the Current Temperature Table in the Unit.");
    buttonCancel = NewButton(this, "buttonCancel", "&Cancel", "Closes this Utility.");
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {buttonOK, buttonSkip, buttonSkipToEnd, buttonClear, buttonCancel})
        buttons->addWidget(button);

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
