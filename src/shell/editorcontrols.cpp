/*
 * Builds the widgets that the editors share and gives existing ones their drag, drop and focus
 * behaviour through event filters and signal connections. Widgets made here belong to the parent
 * passed in. Combo box items carry a number as data, and the selection helpers translate between
 * that number and the current index, where -1 means no selection. A running box drag is marked in
 * draggedBox, which the drag boxes read when something is dropped on them.
 */
#include "shell/editorcontrols.h"

#include "model/diagconv.h"
#include "platform/controlhost/controldrag.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>

namespace zelt {

Valtrix* NewNumberBox(QWidget* parent, const QString& name, const BoxDesign& design)
{
    auto* box = new Valtrix(parent);
    box->setObjectName(name);
    box->InitProperties();
    box->SetNumType(design.numType);
    // A null format skips the call, so the box keeps the format it has by now.
    if (design.numFormat != nullptr) box->SetNumFormat(QString::fromLatin1(design.numFormat));
    box->SetNumMin(design.numMin);
    box->SetNumMax(design.numMax);
    box->SetMaxLength(design.maxLength);
    box->SetNumIncUpDn(design.stepUpDn);
    box->SetNumIncPageUpDn(design.stepPageUpDn);
    box->SetNumIncCtrlUpDn(design.stepCtrlUpDn);
    box->SetNumIncCtrlPageUpDn(design.stepCtrlPageUpDn);
    // The design text goes in last, when the type, format and limits are in place.
    ResetNumberBox(box, design);
    return box;
}

void ResetNumberBox(Valtrix* box, const BoxDesign& design)
{
    // A null design text leaves the box's present text alone.
    if (design.text != nullptr) box->SetText(QString::fromLatin1(design.text));
}

namespace {
// The box being dragged while a drag started here runs.
QPointer<Valtrix> draggedBox;
} // namespace

void MakeDragSource(Valtrix* box)
{
    QObject::connect(box, &Valtrix::DblClick, box, [box] {
        // The mark is shared by all boxes and set just around StartBoxDrag, so the window check in
        // MakeDragBox relies on that call lasting until the drop is done. As a QPointer it turns
        // null if the box is destroyed meanwhile.
        draggedBox = box;
        StartBoxDrag(box);
        draggedBox = nullptr;
    });
}

void MakeDragBox(Valtrix* box)
{
    MakeDragSource(box);
    // Only boxes of the same window are taken in.
    const auto takeIntoBox = [box](QWidget*, const QString& text) {
        // With no box marked, as when a line from MakeDragLine started the drag, the windows are
        // not compared and the text is taken.
        if (draggedBox != nullptr && draggedBox->window() != box->window()) return;
        BoxDropTarget::TakeText(box, text);
    };
    BoxDropTarget::Install(box, takeIntoBox);
    // Drops land on the inner text box, which would otherwise take plain text itself.
    if (QLineEdit* entry = box->TextEntry()) BoxDropTarget::Install(entry, takeIntoBox);
}

namespace {
class DragLineFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        // The cast is valid because MakeDragLine installs this filter on line edits alone.
        auto* line = static_cast<QLineEdit*>(watched);
        line->setFocus(Qt::MouseFocusReason);
        StartBoxDrag(line);
        // Returning true keeps the double-click from the line edit, which would otherwise select
        // the word under the cursor.
        return true;
    }
};
} // namespace

void MakeDragLine(QLineEdit* line)
{
    // The line is the filter's parent, so the filter is deleted with it.
    line->installEventFilter(new DragLineFilter(line));
    BoxDropTarget::Install(line);
}

namespace {
class SelectAllFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // After the box's own focus handling, which places the cursor.
            auto* box = static_cast<QLineEdit*>(watched);
            // The call is queued on the box itself, so Qt drops it if the box is destroyed before
            // the event loop gets to it.
            QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
        }
        return false;
    }
};
} // namespace

void ShowShortId(QLineEdit* shortIdBox, Valtrix* longIdBox)
{
    shortIdBox->setText(QString::fromStdString(ShortUnitIdText(SplitUnitId(longIdBox->NumVal()))));
}

QLineEdit* NewShortIdBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    // The extra 16 pixels leave room around the text for frame and margins. Equal minimum and
    // maximum widths then fix the size.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("+ 1023")) + 16);
    box->setMaximumWidth(box->minimumWidth());
    return box;
}

QComboBox* NewUnitIdCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(10);
    // The line edit exists only once setEditable(true) has run, so this line and the height below
    // must follow it.
    SelectAllOnFocus(combo->lineEdit());
    combo->setMinimumHeight(std::max(combo->sizeHint().height(), combo->lineEdit()->sizeHint().height() + 6));
    return combo;
}

void SelectAllOnFocus(QLineEdit* box)
{
    box->installEventFilter(new SelectAllFilter(box));
}

// Sets both references to new buttons owned by the parent. The returned row has no parent yet, so
// the caller must add it to a layout.
QHBoxLayout* NewOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("&OK"), parent);
    ok->setObjectName(QStringLiteral("buttonOK"));
    cancel = new QPushButton(QStringLiteral("&Cancel"), parent);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QScrollBar* NewScroll(QWidget* parent, const char* name, int min, int max, int large, int value)
{
    auto* scroll = new QScrollBar(Qt::Horizontal, parent);
    scroll->setObjectName(QString::fromLatin1(name));
    // The range must be set before the value, which Qt clamps to the range in force. With the
    // default range of 0 to 99, a value of 500 would be cut to 99.
    scroll->setRange(min, max);
    scroll->setPageStep(large);
    scroll->setSingleStep(1);
    scroll->setValue(value);
    return scroll;
}

QLabel* NewValueLabel(QWidget* parent, const char* name, const char* design)
{
    auto* label = new QLabel(QString::fromLatin1(design), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* NewCaption(QWidget* parent, const char* caption) { return new QLabel(QString::fromLatin1(caption), parent); }

QPushButton* NewNamedButton(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    if (tip != nullptr) button->setToolTip(QString::fromUtf8(tip));
    return button;
}

QRadioButton* NewNamedOption(QWidget* parent, const char* name, const char* caption)
{
    auto* option = new QRadioButton(QString::fromLatin1(caption), parent);
    option->setObjectName(QString::fromLatin1(name));
    return option;
}

QCheckBox* NewNamedCheck(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    if (tip != nullptr) box->setToolTip(QString::fromUtf8(tip));
    return box;
}

QGroupBox* NewNamedFrame(QWidget* parent, const char* name, const char* caption)
{
    auto* frame = new QGroupBox(QString::fromLatin1(caption), parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// The size is passed along because a string_view need not end in a zero byte.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* NewBuddyLabel(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setBuddy(buddy);
    return label;
}

QWidget* BuddyOf(Valtrix* box)
{
    // Falls back to the box itself when it has no inner text box, so the result is usable as a
    // buddy either way.
    return box->TextEntry() != nullptr ? static_cast<QWidget*>(box->TextEntry()) : box;
}

QComboBox* NewDropDown(QWidget* parent, const QString& name, std::initializer_list<std::pair<const char*, int>> items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const auto& [text, data] : items) combo->addItem(QString::fromUtf8(text), data);
    return combo;
}

QComboBox* NewFreqOffsetDropDown(QWidget* parent)
{
    auto* combo = NewDropDown(parent, QStringLiteral("comboFreqOffset"), {{"0 kHz", 0}});
    // "-75 kHz", "+75 kHz", ... "-600 kHz", "+600 kHz".
    for (int khz = 75; khz <= 600; khz += 75) {
        combo->addItem(QStringLiteral("-%1 kHz").arg(khz), -1000 * khz);
        combo->addItem(QStringLiteral("+%1 kHz").arg(khz), 1000 * khz);
    }
    return combo;
}

namespace {
// The first item whose data is the value; -1 when none is.
int IndexOfItemData(const QComboBox* combo, int value)
{
    for (int i = 0; i < combo->count(); ++i) {
        // An item without data reads as 0 here, so it matches the value 0.
        if (combo->itemData(i).toInt() == value) return i;
    }
    return -1;
}
} // namespace

void SelectByItemData(QComboBox* combo, int value)
{
    const int count = combo->count();
    if (count == 0) return;
    const int index = IndexOfItemData(combo, value);
    // A value the list lacks ends on the last item: with 7 and 8 in the list, 5 selects 8. Use
    // SelectByItemDataOrNone where the mismatch must stay visible.
    combo->setCurrentIndex(index >= 0 ? index : count - 1);
}

void SelectByItemDataOrNone(QComboBox* combo, int value)
{
    combo->setCurrentIndex(IndexOfItemData(combo, value));
}

void SelectListIndexOrNone(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int SelectedItemData(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    // The 0 for no selection looks the same as an item whose data is 0, so callers that must tell
    // them apart check currentIndex first, as StoreSelectedItemData does.
    return index < 0 ? 0 : combo->itemData(index).toInt();
}

bool PressDialogButton(QKeyEvent* event, QPushButton* defaultButton, QPushButton* cancelButton)
{
    // Enter on the numeric keypad arrives with KeypadModifier, so that one is let through. With
    // Shift, Ctrl or Alt the key is left to the caller.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        cancelButton->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (defaultButton == nullptr) return false;
        // A disabled default button is not clicked, yet the key still counts as handled.
        if (defaultButton->isEnabled()) defaultButton->click();
        return true;
    default:
        return false;
    }
}

} // namespace zelt
