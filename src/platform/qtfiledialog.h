// The file dialog on Qt.
#pragma once

#include "platform/filedialog.h"

#include <QStringList>

class QFileDialog;

namespace zelt {

class QtFileDialogService : public FileDialogService {
public:
    FileDialogResult Run(FileDialogKind kind, const FileDialogSettings& settings) override;
};

// The Qt name filters of a filter text: "Data Files (*.dat)|*.dat" gives
// "Data Files (*.dat) (*.dat)" (the dialog shows the description as given); "*.*"
// matches every file, as the callers mean it.
QStringList QtNameFilters(const std::string& filter);

// Sets a dialog up from the settings, as Run shows it.
void ConfigureFileDialog(QFileDialog& dialog, FileDialogKind kind, const FileDialogSettings& settings);
// The filter pair in force, 1 for the first (0 when none is).
int SelectedFilterIndex(const QFileDialog& dialog);

} // namespace zelt
