// The Valtrix library's own About box: name, description, version, comment,
// legal notice and company of the library's version information.
#pragma once

#include "platform/controlhost/classregistry.h"
#include "valtrix/valtrixexport.h"

#include <QDialog>

#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace zelt {

// The library's version information, as the build wrote it.
struct ValtrixVersionInfo {
    std::string ProductName;
    std::string FileDescription;
    std::string Comments;
    std::string LegalNotice;
    std::string CompanyName;
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

VALTRIX_EXPORT const ValtrixVersionInfo& ValtrixVersion();

// "Revision " and the version, its parts joined by the decimal separator, the
// minor and revision numbers with at least two digits (Revision 2.05.07).
VALTRIX_EXPORT std::string RevisionText(int major, int minor, int revision, const std::string& separator);

class VALTRIX_EXPORT formAbout : public QDialog {
    Q_OBJECT

public:
    explicit formAbout(QWidget* parent = nullptr);

    // Fills the title bar and the labels; done again each time the box is shown.
    void Form_Load();

    // The window interface every window of the system offers; the box keeps no settings.
    bool loaded = false;
    void RestoreFormParameters(const std::string&, const std::string&) {}
    void SaveFormParameters(const std::string&, const std::string&) {}

    QFrame* frameOstrel = nullptr;
    QLabel* imageOstrel = nullptr;
    QLabel* labelTitle = nullptr;
    QLabel* labelRevision = nullptr;
    QLabel* labelPartNumber = nullptr;
    QLabel* labelCopyright = nullptr;
    QLabel* labelCompanyName = nullptr;
    QPushButton* buttonOk = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    LiveObjectToken alive_;
};

// Sets the version comment as the box's part-number line and shows the box
// modally, without an owner; returns when it is closed.
VALTRIX_EXPORT void ShowValtrixAbout();

} // namespace zelt
