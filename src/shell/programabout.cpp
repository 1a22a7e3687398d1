/*
 * Shows the version texts and an OK button in a fixed-size dialog. The constructor builds the
 * widgets; Form_Load fills them, reads the key combination and centres the window. Key presses
 * arrive through the button's event filter or the window's own handler, and both pass them to
 * HandleKey.
 */
#include "shell/programabout.h"

#include "core/settingsfile.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"

#include <QKeyEvent>

#include <algorithm>
#include <QKeySequence>
#include <QPushButton>

namespace zelt::program {

namespace {

// Comparing under this mask leaves out other flags, such as the keypad's.
constexpr Qt::KeyboardModifiers kShiftCtrlAlt = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The combination of a setting such as "Ctrl+Shift+R"; none when the text
// names no single key.
QKeyCombination ParseKeys(const std::string& text)
{
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromStdString(text).trimmed(), QKeySequence::PortableText);
    // An empty text gives a count of 0 and "Ctrl+K, Ctrl+C" a count of 2; both return the default
    // combination, whose key is Key_unknown.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return {};
    return sequence[0];
}

} // namespace

formAbout::formAbout(const VersionInfo& version) : ChildForm(false), version_(version)
{
    InitArtwork();
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // There are 15 twips to a pixel here: 8490 / 15 = 566 and 5520 / 15 = 368.
    setFixedSize(566, 368); // 8490 x 5520 twips
    // The texts from 4200, 1365 twips, 4110 twips wide.
    static_cast<VersionLabels&>(*this) =
        AddVersionLabels(this, QStringLiteral(":/artwork/about.png"), QRect(280, 91, 274, 220), 13.5, 12, 8.25);
    buttonOk = new QPushButton(QStringLiteral("&OK"), this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setToolTip(QStringLiteral("Close the About Box"));
    buttonOk->setGeometry(385, 322, 71, 25); // 5775, 4830, 1065 x 375 twips
    // Never narrower than its caption needs; it keeps its right edge.
    const int okWidth = std::max(71, buttonOk->minimumSizeHint().width());
    // The right edge stays at 385 + 71 = 456; a caption needing 90 pixels moves the left edge to
    // 366.
    buttonOk->setGeometry(385 + 71 - okWidth, 322, okWidth, 25);
    buttonOk->installEventFilter(this);
    connect(buttonOk, &QPushButton::clicked, this, [this] { Unload(); });
}

void formAbout::Form_Load()
{
    SetCaption(QStringLiteral("About ") + QString::fromUtf8(version_.ProductName));
    FillVersionLabels(*this, version_);
    // Read at every load, so a changed setting counts from the next load on.
    editorKeys_ = ParseKeys(GetIniValue(GetIniFileName(), kAboutSection, kRadSpecsKeyName, kRadSpecsKeyDefault));
    const QWidget* owner = Shell() != nullptr ? Shell()->MainWidget() : nullptr;
    const QRect area = owner != nullptr ? owner->frameGeometry() : QRect();
    if (area.isValid()) {
        QRect place = rect();
        place.moveCenter(area.center());
        move(place.topLeft());
    }
    buttonOk->setFocus();
    loaded = true;
}

bool formAbout::HandleKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // With Shift, Ctrl or Alt held, these keys do not close the window but can still match the
        // combination below.
        if ((event.modifiers() & kShiftCtrlAlt) != 0) break;
        buttonOk->click();
        return true;
    default:
        break;
    }
    // The Key_unknown test keeps an unusable setting from matching a key event that is itself
    // unknown.
    if (editorKeys_.key() == Qt::Key_unknown || event.key() != editorKeys_.key() ||
        (event.modifiers() & kShiftCtrlAlt) != (editorKeys_.keyboardModifiers() & kShiftCtrlAlt))
        return false;
    if (ProgramShell* shell = Shell())
        if (ChildForm* editor = shell->Catalog().Form("formRadSpecs")) editor->ShowModal();
    return true;
}

// The window sees every key before its button does.
bool formAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent&>(*event))) return true;
    return ChildForm::eventFilter(watched, event);
}

void formAbout::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(*event)) ChildForm::keyPressEvent(event);
}

} // namespace zelt::program
