/*
 * Builds a child window that shows just its caption and a notice, and wraps its construction in a
 * factory.
 */
#include "shell/placeholderform.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelt {

PlaceholderForm::PlaceholderForm(const QString& caption, PlaceholderOptions options)
    : ChildForm(options.mdiChild)
{
    SetRemembersSize(options.remembersSize);
    SetCaption(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(caption + QStringLiteral("\n\nThis window is not available in this version."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    setMinimumSize(320, 160);
}

FormFactory Placeholder(const char* caption, PlaceholderOptions options)
{
    // The lambda keeps the caption's pointer, not its text, so the text must outlive the factory,
    // as a string literal does.
    return [caption, options] { return std::unique_ptr<ChildForm>(new PlaceholderForm(QString::fromUtf8(caption), options)); };
}

} // namespace zelt
