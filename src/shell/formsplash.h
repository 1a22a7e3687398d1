// The splash window: the program's name, revision and part number, shown
// modally at the main window's first activation. It closes by itself after
// three seconds, or at the first click or plain key press.
#pragma once

#include "shell/formtimer.h"
#include "shell/childform.h"
#include "shell/versionlabels.h"

namespace zelt {

class formSplash : public ChildForm, public VersionLabels {
    Q_OBJECT

public:
    formSplash();

    // It keeps no settings.
    void RestoreFormParameters(const std::string&, const std::string&) override {}
    void SaveFormParameters(const std::string&, const std::string&) override {}

    FormTimer timerSplash{3000};

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zelt
