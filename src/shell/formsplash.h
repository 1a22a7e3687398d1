// The splash window: the program's name, revision and part number, shown
// modally at the main window's first activation. It closes by itself after
// three seconds, or at the first click or plain key press.
#pragma once

#include "platform/formtimer.h"
#include "shell/childform.h"

class QLabel;

namespace zelt {

class formSplash : public ChildForm {
    Q_OBJECT

public:
    formSplash();

    // It keeps no settings.
    void RestoreFormParameters(const std::string&, const std::string&) override {}
    void SaveFormParameters(const std::string&, const std::string&) override {}

    QLabel* labelTitle = nullptr;
    QLabel* labelRevision = nullptr;
    QLabel* labelPartNumber = nullptr;
    QLabel* labelCopyright = nullptr;
    QLabel* labelCompanyName = nullptr;
    FormTimer timerSplash{3000};

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zelt
