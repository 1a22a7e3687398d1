#include "shell/topleftlayout.h"

#include <QGridLayout>
#include <QWidget>

namespace zelt {

void SetTopLeftLayout(QWidget* window, QLayout* content)
{
    // An empty row and column after the content take all the extra room.
    auto* outer = new QGridLayout(window);
    outer->addLayout(content, 0, 0);
    outer->setRowStretch(1, 1);
    outer->setColumnStretch(1, 1);
}

} // namespace zelt
