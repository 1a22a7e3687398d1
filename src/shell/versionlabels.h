// The five version labels that the splash and About windows share: the
// program's description, revision, part number, legal notice and company.
#pragma once

#include "programversion.h"

class QLabel;
class QWidget;

namespace zelt {

struct VersionLabels {
    QLabel* labelTitle = nullptr;
    QLabel* labelRevision = nullptr;
    QLabel* labelPartNumber = nullptr;
    QLabel* labelCopyright = nullptr;
    QLabel* labelCompanyName = nullptr;
};

// Creates the five centred bold labels of the parent, stacked in a vertical
// layout: the title, the revision and the three small lines at their sizes.
VersionLabels AddVersionLabels(QWidget* parent, double titleSize, double revisionSize, double smallSize);
// Fills them from the version information and the part-number text.
void FillVersionLabels(const VersionLabels& labels, const VersionInfo& version);

} // namespace zelt
