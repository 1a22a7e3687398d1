// Picks a list item by its text, as the technician does.
#pragma once

#include <QComboBox>

#include <gtest/gtest.h>

namespace zelt::test {

inline void SelectItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

} // namespace zelt::test
