// The program's About window: its name, revision, part number, legal notice
// and company, closed with OK (Enter or Esc). A key combination kept in the
// settings file, shown nowhere, opens the default radio frequencies editor
// over it.
//
// The numeric text box library has an About box of the same name; this one is
// the program's own and lives in its own namespace.
#pragma once

#include "shell/childform.h"
#include "shell/versionlabels.h"

#include <QKeyCombination>

class QPushButton;

namespace zelt::program {

// The settings file's keys of the hidden combination and its default.
inline constexpr const char* kAboutSection = "About Window";
inline constexpr const char* kRadSpecsKeyName = "RadioSpecsKey";
inline constexpr const char* kRadSpecsKeyDefault = "Ctrl+Shift+R";

class formAbout : public ChildForm, public VersionLabels {
    Q_OBJECT

public:
    explicit formAbout(const VersionInfo& version = ProgramVersion);

    // It keeps no settings.
    void RestoreFormParameters(const std::string&, const std::string&) override {}
    void SaveFormParameters(const std::string&, const std::string&) override {}

    QPushButton* buttonOk = nullptr;

    // The hidden combination read at load (no key when the setting is empty
    // or cannot be read).
    QKeyCombination EditorKeys() const { return editorKeys_; }

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True when the key was the window's own (handled here).
    bool HandleKey(const QKeyEvent& event);

    VersionInfo version_;
    QKeyCombination editorKeys_;
};

} // namespace zelt::program
