/*
 * Builds and shows the library's About box from the version values compiled into it. The
 * constructor makes the widgets with empty labels, and Form_Load fills them whenever the box is
 * about to show. The part-number line comes from the shared comment text, so ShowValtrixAbout sets
 * that text before it runs the dialog.
 */
#include "valtrix/formabout.h"

#include "valtrix/boxtext.h"
#include "valtrix/localsettings.h"
#include "valtrix/valtrixserver.h"
#include "valtrixversion.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace zelt {

namespace {

// Pads with zeros on the left and never shortens: 5 with at least two digits gives "05", 123 stays
// "123". The buffer has room for any 32-bit int with its sign.
std::string Digits(int value, size_t atLeast)
{
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string digits = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    if (digits.size() < atLeast) digits.insert(0, atLeast - digits.size(), '0');
    return digits;
}

// The label belongs to its parent, which deletes it. Font and palette are changed on copies and
// set back, since the label hands out its own only for reading.
QLabel* AboutLabel(QWidget* parent, const char* name, double points)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

} // namespace

// The record is built at the first call and lives until the program ends, so callers may keep the
// reference.
const ValtrixVersionInfo& ValtrixVersion()
{
    static const ValtrixVersionInfo info{VALTRIX_PRODUCT_NAME, VALTRIX_FILE_DESCRIPTION, VALTRIX_COMMENTS,
                                         VALTRIX_LEGAL_NOTICE, VALTRIX_COMPANY_NAME,     VALTRIX_VERSION_MAJOR,
                                         VALTRIX_VERSION_MINOR, VALTRIX_VERSION_REVISION};
    return info;
}

// With a comma as separator, 2, 5 and 7 give "Revision 2,05,07".
std::string RevisionText(int major, int minor, int revision, const std::string& separator)
{
    return "Revision " + Digits(major, 1) + separator + Digits(minor, 2) + separator + Digits(revision, 2);
}

// Every widget hangs below the dialog, directly or through the frame, and is deleted with it. The
// token alive_ is taken from the server object and held as long as the box exists.
formAbout::formAbout(QWidget* parent) : QDialog(parent), alive_(ValtrixServer())
{
    setObjectName(QStringLiteral("formAbout"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);

    frameOstrel = new QFrame(this);
    frameOstrel->setObjectName(QStringLiteral("frameOstrel"));
    frameOstrel->setFrameShape(QFrame::Box);
    imageOstrel = new QLabel(frameOstrel);
    imageOstrel->setObjectName(QStringLiteral("imageOstrel"));
    imageOstrel->setPixmap(QPixmap(QStringLiteral(":/valtrix/valtrixlogo.png")));
    imageOstrel->setAlignment(Qt::AlignHCenter);
    labelTitle = AboutLabel(frameOstrel, "labelTitle", 13.5);
    labelRevision = AboutLabel(frameOstrel, "labelRevision", 12);
    labelPartNumber = AboutLabel(frameOstrel, "labelPartNumber", 8.25);
    labelCopyright = AboutLabel(frameOstrel, "labelCopyright", 8.25);
    labelCompanyName = AboutLabel(frameOstrel, "labelCompanyName", 8.25);
    auto* frameLayout = new QVBoxLayout(frameOstrel);
    // The order of this list is the order from top to bottom. The casts give all entries one type,
    // which the braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(imageOstrel), static_cast<QWidget*>(labelTitle),
                       static_cast<QWidget*>(labelRevision), static_cast<QWidget*>(labelPartNumber),
                       static_cast<QWidget*>(labelCopyright), static_cast<QWidget*>(labelCompanyName)}) {
        frameLayout->addWidget(w);
    }

    buttonOk = new QPushButton(QStringLiteral("&OK"), this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setDefault(true); // Enter; Esc closes any dialog
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameOstrel);
    layout->addWidget(buttonOk, 0, Qt::AlignHCenter);
    setModal(true);
}

void formAbout::Form_Load()
{
    const ValtrixVersionInfo& version = ValtrixVersion();
    setWindowTitle(FromBytes(version.ProductName));
    labelTitle->setText(FromBytes(version.FileDescription));
    // The separator is the one the library last read; the box does not read the system locale
    // again.
    labelRevision->setText(
        FromBytes(RevisionText(version.Major, version.Minor, version.Revision, ValtrixLocale().LocaleDecimalSeparator)));
    labelPartNumber->setText(FromBytes(AboutCommentText()));
    labelCopyright->setText(FromBytes(version.LegalNotice));
    labelCompanyName->setText(FromBytes(version.CompanyName));
    loaded = true;
}

// The texts are set before the base class handles the event. A repeated show event only sets them
// again.
void formAbout::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
}

// OK, Esc and the window's close button all end here, through accept or reject, so this one place
// clears the loaded mark.
void formAbout::done(int result)
{
    loaded = false;
    QDialog::done(result);
}

// The box lives on the stack and exec returns only after it is closed. The comment text stays set
// afterwards.
void ShowValtrixAbout()
{
    AboutCommentText() = ValtrixVersion().Comments;
    formAbout about;
    about.exec();
}

} // namespace zelt
