// Controls the editors share: numeric boxes as the designer sets them up, the
// drag of one box's value onto another, drop-down lists as the model's fill
// procedures see them and item selection by data number.
#pragma once

#include "model/choicelist.h"
#include "valtrix/valtrix.h"

#include <QComboBox>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QPushButton;

#include <initializer_list>
#include <string_view>
#include <utility>

namespace zelt {

// The number settings of a box that differ from its kind's defaults.
struct BoxDesign {
    int numType = 10; // UserDecimal
    double numMin = 0;
    double numMax = 100;
    short maxLength = 0;
    const char* numFormat = nullptr; // the kind's own when null
    const char* text = nullptr;      // design text
    double stepUpDn = 1;
    double stepPageUpDn = 10;
    double stepCtrlUpDn = 100;
    double stepCtrlPageUpDn = 1000;
};

// A unit's Long ID: the whole unsigned 32-bit range.
inline constexpr BoxDesign kLongIdBoxDesign{.numType = DecimalLong, .numMin = 0, .numMax = 4294967295.0,
                                            .maxLength = 10, .text = "0"};

// A test frequency of the production windows: 100 to 999 MHz, stepped by
// 0.01, 0.1, 1 and 10 MHz.
inline constexpr BoxDesign kTestFrequencyBoxDesign{.numType = RadioFrequency, .numMin = 100, .numMax = 999,
                                                   .maxLength = 10, .numFormat = "0.000000", .text = "100.000000",
                                                   .stepUpDn = 0.01, .stepPageUpDn = 0.1, .stepCtrlUpDn = 1,
                                                   .stepCtrlPageUpDn = 10};

Valtrix* NewNumberBox(QWidget* parent, const QString& name, const BoxDesign& design);
// Puts the box's design text back (a window's controls start from their
// design values at every load).
void ResetNumberBox(Valtrix* box, const BoxDesign& design);

// A double-click on the box starts dragging its text; a drop of another box
// of the same window on it takes that text in (formatted and bounded by this
// box) and the focus.
void MakeDragBox(Valtrix* box);
// A text line that works like a drag box: a double-click focuses it and
// starts dragging its text, and a dragged box dropped on it gives it that
// text and the focus.
void MakeDragLine(QLineEdit* line);
// Only the first half: the box's text can be dragged, nothing is dropped on it.
void MakeDragSource(Valtrix* box);

// The short ID of the Long ID box's value ("+ 513", "  517") into the text box.
void ShowShortId(QLineEdit* shortIdBox, Valtrix* longIdBox);
// A read-only text box that shows a short ID, as wide as the widest, "+ 1023".
QLineEdit* NewShortIdBox(QWidget* parent, const char* name);
// An editable list of unit IDs: typed text is not added to the list, the text
// is selected whole on focus, and the box is as tall as its text box needs.
QComboBox* NewUnitIdCombo(QWidget* parent, const char* name);

// The whole text of the box is selected whenever it gains the focus.
void SelectAllOnFocus(QLineEdit* box);

// The editors' "&OK" and "&Cancel" buttons, right-aligned in a row.
QHBoxLayout* NewOkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel);

// A horizontal scroll bar with small step 1 and a design value.
QScrollBar* NewScroll(QWidget* parent, const char* name, int min, int max, int large, int value);
// A label named so that tests and help can find it, with its design text:
// a value it shows, or a caption the window's code reaches by name.
QLabel* NewValueLabel(QWidget* parent, const char* name, const char* design);
// A caption nothing reaches by name.
QLabel* NewCaption(QWidget* parent, const char* caption);
// A push button and a check box (each with its tooltip, when given), an option
// button and a frame (a captioned group box), named so that tests and help can
// find them. Captions are Latin-1; tooltips are prose in UTF-8.
QPushButton* NewNamedButton(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr);
QRadioButton* NewNamedOption(QWidget* parent, const char* name, const char* caption);
QCheckBox* NewNamedCheck(QWidget* parent, const char* name, const char* caption, const char* tip = nullptr);
QGroupBox* NewNamedFrame(QWidget* parent, const char* name, const char* caption);
// Modem and file text (one byte a character) as a Qt text.
QString Latin1(std::string_view text);

// A caption whose access key gives the buddy the focus.
QLabel* NewBuddyLabel(QWidget* parent, const char* caption, QWidget* buddy);
// What a caption of a number box gives the focus: its inner text box.
QWidget* BuddyOf(Valtrix* box);

// A drop-down list with items of text and data number.
QComboBox* NewDropDown(QWidget* parent, const QString& name,
                       std::initializer_list<std::pair<const char*, int>> items = {});

// The production windows' "comboFreqOffset": the 17 test frequency offsets
// from "0 kHz" to "+600 kHz", each with its offset in Hz as data, in the order
// of the test file's offset index.
QComboBox* NewFreqOffsetDropDown(QWidget* parent);

// Selects the first item whose data is the value, or the last item when none is.
void SelectByItemData(QComboBox* combo, int value);
// The data number of the selected item (0 with no selection).
int SelectedItemData(const QComboBox* combo);

// How an editor shows a record value in a list and stores it back: a value no
// item shows leaves the list without a selection, and a list without a
// selection leaves the field as it is, so such a value stays until the
// technician picks an item.
void SelectByItemDataOrNone(QComboBox* combo, int value);
void SelectListIndexOrNone(QComboBox* combo, int index);
template <typename Int>
void StoreSelectedItemData(const QComboBox* combo, Int& field)
{
    if (combo->currentIndex() >= 0) field = static_cast<Int>(SelectedItemData(combo));
}
template <typename Int>
void StoreSelectedListIndex(const QComboBox* combo, Int& field)
{
    if (combo->currentIndex() >= 0) field = static_cast<Int>(combo->currentIndex());
}

// A QComboBox as the model's fill procedures see it.
class ComboChoiceList : public ChoiceListView {
public:
    explicit ComboChoiceList(QComboBox* combo) : combo_(combo) {}
    int ListCount() const override { return combo_->count(); }
    int ListIndex() const override { return combo_->currentIndex(); }
    void SetListIndex(int index) override { combo_->setCurrentIndex(index); }
    int ItemData(int index) const override { return combo_->itemData(index).toInt(); }
    void Clear() override { combo_->clear(); }
    // Qt selects the first item put into an empty list; here a list without
    // a selection keeps none, and the fill procedures select what they mean to.
    void InsertItem(int index, const std::string& text, int data) override
    {
        const bool none = combo_->currentIndex() < 0;
        combo_->insertItem(index, QString::fromStdString(text), data);
        if (none) combo_->setCurrentIndex(-1);
    }

private:
    QComboBox* combo_;
};

// A QComboBox as the model's text-list procedures see it (texts as bytes,
// Latin-1 on the widget). The combo's own selection signal is the list's
// selection event.
class ComboTextList : public TextListView {
public:
    explicit ComboTextList(QComboBox* combo) : combo_(combo) {}
    int ListCount() const override { return combo_->count(); }
    int ListIndex() const override { return combo_->currentIndex(); }
    void SetListIndex(int index) override { combo_->setCurrentIndex(index); }
    std::string ItemText(int index) const override { return combo_->itemText(index).toLatin1().toStdString(); }
    void AddItem(const std::string& text) override
    {
        combo_->addItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    }
    void RemoveItem(int index) override { combo_->removeItem(index); }

private:
    QComboBox* combo_;
};

} // namespace zelt

class QKeyEvent;

namespace zelt {

// Enter presses the default button and Esc the cancel button, as in a dialog
// box; true when the key was one of them. Without a default button Enter is
// left to the focused control.
bool PressDialogButton(QKeyEvent* event, QPushButton* defaultButton, QPushButton* cancelButton);

} // namespace zelt
