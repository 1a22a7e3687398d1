// Cut, Copy and Paste of the Edit menu: text moves between the clipboard and
// the control that has the focus in a window. A control is served through its
// selection properties "SelText" and "Locked" when it has them (the numeric
// boxes), else as a line edit, text edit or editable combo box; a control
// whose "Tag" is "RichTextBox" is never touched.
#pragma once

class QWidget;

namespace zelt {

void EditCopy(QWidget* window);
// Copy, then the selection deleted unless the control is read-only.
void EditCut(QWidget* window);
// The selection replaced by the clipboard's text unless the control is read-only.
void EditPaste(QWidget* window);

} // namespace zelt
