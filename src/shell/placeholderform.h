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
};

class PlaceholderForm : public ChildForm {
    Q_OBJECT

public:
    PlaceholderForm(const QString& caption, PlaceholderOptions options);
};

FormFactory Placeholder(const char* caption, PlaceholderOptions options = {});

} // namespace zelt
