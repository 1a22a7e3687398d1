// A stand-in for a window that this version of the program does not have yet:
// it has the window's caption, opens, keeps its placement and closes like the
// window, and keeps any public member set on it. The catalog replaces it with
// the real window.
#pragma once

#include "shell/childform.h"
#include "shell/windowcatalog.h"

namespace zelt {

struct PlaceholderOptions {
    bool mdiChild = true;
    bool remembersSize = false;
    // The window has no load or unload step of its own: its `loaded` stays
    // False and it is never counted as opened.
    bool withoutLoadSteps = false;
};

class PlaceholderForm : public ChildForm {
    Q_OBJECT

public:
    PlaceholderForm(const QString& caption, PlaceholderOptions options);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    bool withoutLoadSteps_;
};

FormFactory Placeholder(const char* caption, PlaceholderOptions options = {});

} // namespace zelt
