/*
 * Shows Qt's own file dialog for open and save requests and turns the outcome into a result. Run
 * builds the dialog, ConfigureFileDialog fills it from the settings, and accept applies the
 * caller's flags before the dialog may close. The first selected file and the position of its
 * filter then go back to the caller.
 */
#include "platform/qtfiledialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zelt {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Applies the flags on acceptance: Qt's own checks do not combine "the file
// must exist" with "ask before replacing it" in a save dialog.
class FlagsFileDialog : public QFileDialog {
public:
    FlagsFileDialog(QWidget* parent, int32_t flags) : QFileDialog(parent), flags_(flags) {}

    // Each refusal returns without reaching the base class, which leaves the dialog open for
    // another try.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        const QFileInfo info(files.first());
        if (info.isDir()) {
            // A folder chosen as the file is entered, not returned; this comes first because a
            // folder would pass the existence checks below.
            setDirectory(info.absoluteFilePath());
            return;
        }
        if ((flags_ & kDialogFileMustExist) != 0 && !info.exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nFile not found.\nCheck the file name and try again.").arg(info.fileName()));
            return;
        }
        // Looks at the folder that would hold the file: for /a/b.dat it is /a that must exist.
        if ((flags_ & kDialogPathMustExist) != 0 && !info.dir().exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nPath does not exist.\nCheck the path and try again.").arg(info.path()));
            return;
        }
        if (acceptMode() == AcceptSave && (flags_ & kDialogOverwritePrompt) != 0 && info.exists()) {
            const auto answer =
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) return;
        }
        QFileDialog::accept();
    }

private:
    int32_t flags_;
};

} // namespace

QStringList QtNameFilters(const std::string& filter)
{
    QStringList filters;
    for (const FilterPair& pair : ParseDialogFilter(filter)) {
        QStringList patterns;
        // As a wildcard, "*.*" asks for a dot and would hide a file named README.
        for (const std::string& pattern : pair.patterns) patterns << (pattern == "*.*" ? QStringLiteral("*") : FromUtf8(pattern));
        // The description "Text" with the patterns *.txt and *.log gives "Text (*.txt *.log)".
        // SelectedFilterIndex relies on the " (" after the description.
        filters << FromUtf8(pair.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

int SelectedFilterIndex(const QFileDialog& dialog)
{
    // The dialog names the filter without its patterns.
    const QString selected = dialog.selectedNameFilter();
    const QStringList filters = dialog.nameFilters();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // A selected "Text" matches "Text (*.txt)"; requiring the " (" keeps it from matching
        // "Text Files (*.txt)".
        if (filters.at(i) == selected || filters.at(i).startsWith(selected + QStringLiteral(" ("))) return static_cast<int>(i) + 1;
    }
    return 0;
}

void ConfigureFileDialog(QFileDialog& dialog, FileDialogKind kind, const FileDialogSettings& settings)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true); // the flags decide
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setAcceptMode(kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Lets a name that does not exist through, even when opening, so that the flags in accept
    // decide.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(FromUtf8(settings.DialogTitle));
    const QStringList filters = QtNameFilters(settings.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1. With three filters, 2 selects filters.at(1), while 0 and 4
        // fall back to the first.
        const int index = settings.FilterIndex >= 1 && settings.FilterIndex <= filters.size() ? settings.FilterIndex : 1;
        dialog.selectNameFilter(filters.at(index - 1));
    }
    dialog.setDefaultSuffix(FromUtf8(settings.DefaultExt));
    if (!settings.InitDir.empty()) dialog.setDirectory(FromUtf8(settings.InitDir));
    // Comes after the folder is set, so that a bare name is taken within InitDir.
    if (!settings.FileName.empty()) dialog.selectFile(FromUtf8(settings.FileName));
}

FileDialogResult QtFileDialogService::Run(FileDialogKind kind, const FileDialogSettings& settings)
{
    FlagsFileDialog dialog(QApplication::activeWindow(), settings.Flags);
    ConfigureFileDialog(dialog, kind, settings);
    FileDialogResult result;
    // A dismissed dialog hands back the untouched result; cancelled is cleared only once a file is
    // in hand.
    if (dialog.exec() != QDialog::Accepted) return result;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return result;
    result.cancelled = false;
    result.fileName = QFileInfo(files.first()).absoluteFilePath().toStdString();
    result.filterIndex = SelectedFilterIndex(dialog);
    return result;
}

} // namespace zelt
