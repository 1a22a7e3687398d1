#include "shell/versionlabels.h"

#include "shell/programentry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelt {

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
    return label;
}

} // namespace

VersionLabels AddVersionLabels(QWidget* parent, double titleSize, double revisionSize, double smallSize)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(2);
    VersionLabels labels;
    labels.labelTitle = NewLabel(parent, "labelTitle", titleSize);
    labels.labelRevision = NewLabel(parent, "labelRevision", revisionSize);
    labels.labelPartNumber = NewLabel(parent, "labelPartNumber", smallSize);
    labels.labelCopyright = NewLabel(parent, "labelCopyright", smallSize);
    labels.labelCompanyName = NewLabel(parent, "labelCompanyName", smallSize);
    for (QLabel* label : {labels.labelTitle, labels.labelRevision, labels.labelPartNumber, labels.labelCopyright,
                          labels.labelCompanyName})
        layout->addWidget(label);
    layout->addStretch(3);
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
