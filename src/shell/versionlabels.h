// The five version labels that the splash and About windows share: the
// program's description, revision, part number, legal notice and company.
#pragma once

#include "programversion.h"

class QLabel;
class QRect;
class QString;
class QWidget;

namespace zelt {

struct VersionLabels {
    QLabel* labelTitle = nullptr;
    QLabel* labelRevision = nullptr;
    QLabel* labelPartNumber = nullptr;
    QLabel* labelCopyright = nullptr;
    QLabel* labelCompanyName = nullptr;
};

// Lays the window's picture (a resource) over the whole parent and creates the
// five centred bold labels over it, stacked in a column from (left, top) of
// the given width: the title, the revision and the three small lines at their
// sizes.
VersionLabels AddVersionLabels(QWidget* parent, const QString& picture, const QRect& column, double titleSize,
                               double revisionSize, double smallSize);
// Makes the pictures of the splash and About windows available (the shell is
// a static library, whose resources are registered by a call).
void InitArtwork();
// Fills them from the version information and the part-number text.
void FillVersionLabels(const VersionLabels& labels, const VersionInfo& version);

} // namespace zelt
