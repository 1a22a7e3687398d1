// The design-time property page of the Valtrix control ("NumberProperties").
// Each of its boxes is a number box of its own: it filters keys, checks each
// change and formats on leaving with the engine's routines, using settings
// derived from the page's working record for the value it edits (a limit in
// the limit kind, a step in the step kind, the format as a number of the kind
// itself). The page writes its boxes to the first selected control on Apply.
#pragma once

#include "platform/controlhost/classregistry.h"
#include "platform/controlhost/propertypage.h"
#include "valtrix/numbertypes.h"
#include "valtrix/valtrixexport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace zelt {

class VALTRIX_EXPORT propertyValtrix : public PropertyPage {
    Q_OBJECT

public:
    explicit propertyValtrix(QWidget* parent = nullptr);
    ~propertyValtrix() override;

    void PropertyPage_SelectionChanged() override;
    void PropertyPage_ApplyChanges() override;
    void comboNumType_Click();
    void buttonAbout_Click();

    const NumberSettings& PageSettings() const { return pageSettings; }

    QComboBox* comboNumType = nullptr;
    QLineEdit* txtMaxLength = nullptr;
    QLineEdit* txtNumFormat = nullptr;
    QLineEdit* txtNumMin = nullptr;
    QLineEdit* txtNumMax = nullptr;
    QLineEdit* txtText = nullptr;
    QLineEdit* txtNumIncUpDn = nullptr;
    QLineEdit* txtNumIncPageUpDn = nullptr;
    QLineEdit* txtNumIncCtrlUpDn = nullptr;
    QLineEdit* txtNumIncCtrlPageUpDn = nullptr;
    QPushButton* buttonAbout = nullptr;
    QLabel* lblNumType = nullptr;
    QLabel* lblMaxLength = nullptr;
    QLabel* lblNumFormat = nullptr;
    QLabel* lblNumMin = nullptr;
    QLabel* lblNumMax = nullptr;
    QLabel* lblText = nullptr;
    QLabel* lblNumIncUpDn = nullptr;
    QLabel* lblNumIncPageUpDn = nullptr;
    QLabel* lblNumIncCtrlUpDn = nullptr;
    QLabel* lblNumIncCtrlPageUpDn = nullptr;

private:
    class NumberBox;

    // The settings a box types, checks and formats with.
    NumberSettings LimitSettings() const;
    NumberSettings StepSettings() const;
    NumberSettings MaxLengthSettings() const;
    NumberSettings FormatSettings() const;

    NumberBox* AddBox(std::function<NumberSettings()> typing, std::function<void(NumberBox*)> leaving);
    void LeaveBox(NumberBox* box, const NumberSettings& formatting, const std::function<void(const std::string&)>& store);
    void ShowPageSettings();
    void SetBoxText(QLineEdit* box, const std::string& text);

    LiveObjectToken alive_;
    NumberSettings pageSettings;
    std::vector<NumberBox*> stepBoxes_;
};

} // namespace zelt
