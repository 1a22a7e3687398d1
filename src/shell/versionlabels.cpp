/*
 * Builds a window's artwork and its column of version texts in two steps. AddVersionLabels creates
 * the picture and the five labels as children of the given parent and returns plain pointers to
 * the labels. FillVersionLabels then writes the texts through those pointers, so it must run while
 * the parent still exists. InitArtwork has to come before a picture from the resource is loaded.
 */
#include "shell/versionlabels.h"

#include "shell/programentry.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

// Outside any namespace, as the resource's registration must be.
static void RegisterArtwork()
{
    Q_INIT_RESOURCE(artwork);
}

namespace zelt {

void InitArtwork()
{
    // The static's initialiser runs once, on the first call, so later calls register nothing
    // again. RegisterArtwork returns void, and the comma expression supplies the `true` that the
    // static needs.
    static const bool registered = (RegisterArtwork(), true);
    (void)registered;
}

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, double pointSize)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(pointSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x0d, 0x2a, 0x52)); // dark blue on the light panel
    label->setPalette(palette);
    return label;
}

} // namespace

VersionLabels AddVersionLabels(QWidget* parent, const QString& picture, const QRect& column, double titleSize,
                               double revisionSize, double smallSize)
{
    // The labels are drawn over the picture; clicks on either reach the window.
    auto* image = new QLabel(parent);
    image->setObjectName(QStringLiteral("imagePicture"));
    image->setPixmap(QPixmap(picture));
    image->setScaledContents(true);
    // The size is read once, here: the parent must have its final size before the call, since the
    // picture does not follow a later resize.
    image->setGeometry(0, 0, parent->width(), parent->height());
    // Puts the picture beneath children the parent already has; `texts`, created after it, stacks
    // above it anyway.
    image->lower();

    auto* texts = new QWidget(parent);
    texts->setObjectName(QStringLiteral("frameTexts"));
    texts->setGeometry(column);
    auto* layout = new QVBoxLayout(texts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    VersionLabels labels;
    labels.labelTitle = NewLabel(texts, "labelTitle", titleSize);
    labels.labelRevision = NewLabel(texts, "labelRevision", revisionSize);
    labels.labelPartNumber = NewLabel(texts, "labelPartNumber", smallSize);
    labels.labelCopyright = NewLabel(texts, "labelCopyright", smallSize);
    labels.labelCompanyName = NewLabel(texts, "labelCompanyName", smallSize);
    labels.labelTitle->setWordWrap(true);
    layout->addWidget(labels.labelTitle);
    layout->addSpacing(4);
    for (QLabel* label : {labels.labelRevision, labels.labelPartNumber, labels.labelCopyright,
                          labels.labelCompanyName})
        layout->addWidget(label);
    // The stretch takes the height left in `column`, so the labels stay together at its top
    // instead of spreading out.
    layout->addStretch(1);
    return labels;
}

void FillVersionLabels(const VersionLabels& labels, const VersionInfo& version)
{
    labels.labelTitle->setText(QString::fromUtf8(version.FileDescription));
    labels.labelRevision->setText(
        QString::fromStdString(RevisionText(version.Major, version.Minor, version.Revision)));
    labels.labelPartNumber->setText(QString::fromStdString(PartNumberText));
    labels.labelCopyright->setText(QString::fromUtf8(version.LegalCopyright));
    labels.labelCompanyName->setText(QString::fromUtf8(version.CompanyName));
}

} // namespace zelt
