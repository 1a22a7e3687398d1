#include "valtrix/valtrix.h"

#include "valtrix/boxinput.h"
#include "valtrix/boxtext.h"
#include "valtrix/formabout.h"
#include "valtrix/localsettings.h"
#include "valtrix/numbercheck.h"
#include "valtrix/numberkeys.h"
#include "valtrix/numbertext.h"
#include "valtrix/valtrixserver.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zelt {

namespace {

constexpr short kShiftBit = 1;
constexpr short kCtrlBit = 2;
constexpr short kAltBit = 4;
constexpr short kKeyEnter = 13;
constexpr short kKeyPageUp = 33;
constexpr short kKeyPageDown = 34;
constexpr short kKeyUp = 38;
constexpr short kKeyDown = 40;

short ShiftMask(Qt::KeyboardModifiers modifiers)
{
    short mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= kShiftBit;
    if (modifiers & Qt::ControlModifier) mask |= kCtrlBit;
    if (modifiers & Qt::AltModifier) mask |= kAltBit;
    return mask;
}

// The key's code in the numbering the hosts know (the PC keyboard's virtual
// key codes); symbols are taken from their place on a US keyboard.
short VirtualKeyCode(const QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<short>(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<short>(keypad ? 96 + key - Qt::Key_0 : key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<short>(112 + key - Qt::Key_F1);
    struct Pair { int qt; short code; };
    static constexpr Pair kCodes[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Clear, 12},
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16}, {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
        {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
        {Qt::Key_Print, 44}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46}, {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145}, {Qt::Key_ParenRight, 48}, {Qt::Key_Exclam, 49}, {Qt::Key_At, 50},
        {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52}, {Qt::Key_Percent, 53}, {Qt::Key_AsciiCircum, 54},
        {Qt::Key_Ampersand, 55}, {Qt::Key_ParenLeft, 57}, {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
        {Qt::Key_Equal, 187}, {Qt::Key_Comma, 188}, {Qt::Key_Less, 188}, {Qt::Key_Underscore, 189},
        {Qt::Key_Greater, 190}, {Qt::Key_Question, 191}, {Qt::Key_QuoteLeft, 192},
        {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
        {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220}, {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
    };
    switch (key) { // the keys that differ on the keypad
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    default: break;
    }
    for (const Pair& p : kCodes)
        if (p.qt == key) return p.code;
    return 255; // no code of its own
}

// An OLE colour: 0x00BBGGRR, or a system colour by its index, as the system
// shows it in a colour group (a disabled box greys its system colours).
QColor ColorOf(uint32_t color, QPalette::ColorGroup group)
{
    if ((color & 0x80000000u) == 0) {
        return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                      static_cast<int>((color >> 16) & 0xFF));
    }
    const QPalette system = QApplication::palette();
    switch (color & 0xFF) {
    case 4: return system.color(group, QPalette::Window);             // menu
    case 7: return system.color(group, QPalette::WindowText);         // menu text
    case 8: return system.color(group, QPalette::Text);               // window text
    case 13: return system.color(group, QPalette::Highlight);
    case 14: return system.color(group, QPalette::HighlightedText);
    case 15: return system.color(group, QPalette::Button);            // button face
    case 16: return system.color(group, QPalette::Dark);              // button shadow
    case 17: return system.color(group, QPalette::PlaceholderText);   // grey text
    case 18: return system.color(group, QPalette::ButtonText);
    case 20: return system.color(group, QPalette::Light);             // button highlight
    case 23: return system.color(group, QPalette::ToolTipText);
    case 24: return system.color(group, QPalette::ToolTipBase);
    default: return system.color(group, QPalette::Base);              // window and the rest
    }
}

Qt::CursorShape CursorShapeOf(int pointer)
{
    static constexpr Qt::CursorShape kShapes[] = {
        Qt::IBeamCursor,     Qt::ArrowCursor,    Qt::CrossCursor,     Qt::IBeamCursor, Qt::ArrowCursor,
        Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor,   Qt::WaitCursor,     Qt::ForbiddenCursor, Qt::BusyCursor,  Qt::WhatsThisCursor,
        Qt::SizeAllCursor,
    };
    return pointer >= 0 && pointer < static_cast<int>(std::size(kShapes)) ? kShapes[pointer] : Qt::IBeamCursor;
}

// While a cancelled validation puts the focus back, the focus events this
// causes are no focus changes of any box.
int focusRestoring = 0;

// Whether a focus widget belongs to a control whose CausesValidation is true:
// the control is the widget whose focus proxy it is (a box's inner entry
// belongs to the box); a control without the property causes validation.
bool CausesValidationOf(const QWidget* focus)
{
    const QWidget* control = focus;
    while (control->parentWidget() != nullptr && control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    const QVariant causes = control->property("CausesValidation");
    return !causes.isValid() || causes.toBool();
}

// Drops the mouse press that is being delivered, so that a click that could
// not take the focus does nothing else either; gone once control returns to
// the event loop.
class PressDropper : public QObject {
public:
    PressDropper() : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        QCoreApplication::instance()->removeEventFilter(this);
        return true;
    }
};

QFont DesignFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

} // namespace

// The inner box: hands its keys, focus and clicks to the control.
class ValtrixTextEntry : public QLineEdit {
public:
    explicit ValtrixTextEntry(Valtrix* owner) : QLineEdit(owner), owner_(owner) {}

    // The control is going: from here on the box calls nothing of it.
    void Detach() { owner_ = nullptr; }

    // The text box's own settings that the control shows: whether the
    // selection is hidden while the box does not have the focus (the design
    // value, never changed), and a flat one-line border in place of the
    // style's three-dimensional frame.
    bool HideSelection() const { return hideSelection_; }
    bool HasFocusNow() const { return focused_; }
    void SetFlatBorder(bool flat)
    {
        flatBorder_ = flat;
        setTextMargins(flat ? QMargins(1, 1, 1, 1) : QMargins());
        update();
    }
    bool FlatBorder() const { return flatBorder_; }

protected:
    bool event(QEvent* event) override
    {
        // Shortcuts with Ctrl or Alt belong to the window (its Edit menu's
        // Ctrl+X, Ctrl+C, Ctrl+V among them), as accelerators come before the box.
        if (event->type() == QEvent::ShortcutOverride &&
            (static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            event->ignore();
            return true;
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (owner_ == nullptr || owner_->OnKeyPress(event)) QLineEdit::keyPressEvent(event);
        else event->accept();
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (owner_ != nullptr) owner_->OnKeyRelease(event);
        QLineEdit::keyReleaseEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        focused_ = true;
        if (owner_ == nullptr) return;
        owner_->ApplyColors();
        if (focusRestoring == 0 && MovedWithinWindow(event)) owner_->OnGotFocus();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        const bool moved = owner_ != nullptr && focusRestoring == 0 && MovedWithinWindow(event);
        // A cancelled validation has put the focus back already: the box was never left.
        if (moved && owner_->ValidationCancelled(event->reason())) return;
        QLineEdit::focusOutEvent(event);
        focused_ = false;
        if (owner_ == nullptr) return;
        owner_->ApplyColors();
        if (moved) owner_->OnLostFocus();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (!flatBorder_) return;
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLineEdit::mouseReleaseEvent(event);
        if (owner_ == nullptr || event->button() != Qt::LeftButton) return;
        if (afterDoubleClick_) afterDoubleClick_ = false; // the double click's own release
        else if (rect().contains(event->position().toPoint())) emit owner_->Click();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QLineEdit::mouseDoubleClickEvent(event);
        if (owner_ == nullptr || event->button() != Qt::LeftButton) return;
        afterDoubleClick_ = true;
        emit owner_->DblClick();
    }

private:
    // Focus that comes or goes with the whole window (switching programs, a
    // popup menu) is no focus change of the box.
    static bool MovedWithinWindow(const QFocusEvent* event)
    {
        return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    }

    Valtrix* owner_;
    bool afterDoubleClick_ = false;
    bool hideSelection_ = true;
    bool focused_ = false;
    bool flatBorder_ = false;
};

Valtrix::Valtrix(QWidget* parent) : QWidget(parent), alive_(ValtrixServer())
{
    textEntry_ = new ValtrixTextEntry(this);
    textEntry_->setObjectName(QStringLiteral("textEntry"));
    textEntry_->setFont(DesignFont());
    textEntry_->setAcceptDrops(false); // a dropped box is the control's business
    lengthLimit_ = new BoxLengthLimit(textEntry_);
    textEntry_->setValidator(lengthLimit_);
    setFocusProxy(textEntry_);
    setFocusPolicy(textEntry_->focusPolicy());
    // A one-line box: as wide as it is given, as high as its text.
    setSizePolicy(textEntry_->sizePolicy());
    connect(textEntry_, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    ApplyColors();
    resize(textEntry_->sizeHint());
}

Valtrix::~Valtrix()
{
    // The inner box goes first, while this control's members still stand, and
    // without calling back: a box destroyed with the focus loses it as it goes,
    // which must not format, change or report anything of a control that is
    // being destroyed.
    if (textEntry_ != nullptr) {
        disconnect(textEntry_, nullptr, this, nullptr);
        textEntry_->Detach();
        delete textEntry_;
        textEntry_ = nullptr;
    }
}

QLineEdit* Valtrix::TextEntry() const
{
    return textEntry_;
}

QSize Valtrix::sizeHint() const
{
    return textEntry_->sizeHint();
}

void Valtrix::resizeEvent(QResizeEvent*)
{
    textEntry_->setGeometry(0, 0, width(), height());
}

// --- box properties -------------------------------------------------------

void Valtrix::SetBackColor(uint color)
{
    if (!site_.AskLeave("BackColor")) return;
    backColor_ = color;
    ApplyColors();
    site_.Notify("BackColor");
}

void Valtrix::SetForeColor(uint color)
{
    if (!site_.AskLeave("ForeColor")) return;
    foreColor_ = color;
    ApplyColors();
    site_.Notify("ForeColor");
}

void Valtrix::ApplyLook()
{
    // A single border is the style's sunken frame in three dimensions, a
    // plain line when flat.
    textEntry_->setFrame(borderStyle_ != None && appearance_ != Flat);
    textEntry_->SetFlatBorder(borderStyle_ != None && appearance_ == Flat);
    const Qt::Alignment horizontal = alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    textEntry_->setAlignment(horizontal | Qt::AlignVCenter);
}

void Valtrix::ApplyColors()
{
    QPalette palette = textEntry_->palette();
    // Each colour group its own: a disabled box looks disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, ColorOf(backColor_, group));
        palette.setColor(group, QPalette::Text, ColorOf(foreColor_, group));
    }
    // A hidden selection is drawn as the rest of the text.
    const bool hide = textEntry_->HideSelection() && !textEntry_->HasFocusNow();
    const QPalette system = QApplication::palette(textEntry_);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor back = ColorOf(backColor_, group);
        const QColor fore = ColorOf(foreColor_, group);
        palette.setColor(group, QPalette::Highlight, hide ? back : system.color(group, QPalette::Highlight));
        palette.setColor(group, QPalette::HighlightedText,
                         hide ? fore : system.color(group, QPalette::HighlightedText));
    }
    if (palette != textEntry_->palette()) textEntry_->setPalette(palette);
}

bool Valtrix::Enabled() const
{
    return textEntry_->isEnabled();
}

void Valtrix::SetEnabled(bool enabled)
{
    if (!site_.AskLeave("Enabled")) return;
    textEntry_->setEnabled(enabled);
    site_.Notify("Enabled");
}

QFont Valtrix::Font() const
{
    return textEntry_->font();
}

void Valtrix::SetFont(const QFont& font)
{
    if (!site_.AskLeave("Font")) return;
    textEntry_->setFont(font);
    site_.Notify("Font");
}

void Valtrix::SetBorderStyle(int style)
{
    if (!site_.AskLeave("BorderStyle")) return;
    borderStyle_ = static_cast<int16_t>(style);
    ApplyLook();
    site_.Notify("BorderStyle");
}

void Valtrix::SetAlignment(int alignment)
{
    if (!site_.AskLeave("Alignment")) return;
    alignment_ = static_cast<int16_t>(alignment);
    ApplyLook();
    site_.Notify("Alignment");
}

void Valtrix::SetAppearance(int appearance)
{
    if (!site_.AskLeave("Appearance")) return;
    appearance_ = static_cast<int16_t>(appearance);
    ApplyLook();
    site_.Notify("Appearance");
}

void Valtrix::SetCausesValidation(bool causes)
{
    if (!site_.AskLeave("CausesValidation")) return;
    causesValidation_ = causes;
    site_.Notify("CausesValidation");
}

bool Valtrix::HideSelection() const
{
    return textEntry_->HideSelection();
}

bool Valtrix::Locked() const
{
    return textEntry_->isReadOnly();
}

void Valtrix::SetLocked(bool locked)
{
    if (!site_.AskLeave("Locked")) return;
    textEntry_->setReadOnly(locked);
    site_.Notify("Locked");
}

void Valtrix::SetMouseIcon(const QPixmap& icon)
{
    if (!site_.AskLeave("MouseIcon")) return;
    mouseIcon_ = icon;
    ApplyCursor();
    site_.Notify("MouseIcon");
}

void Valtrix::SetMousePointer(int pointer)
{
    if (!site_.AskLeave("MousePointer")) return;
    mousePointer_ = static_cast<int16_t>(pointer);
    ApplyCursor();
    site_.Notify("MousePointer");
}

void Valtrix::ApplyCursor()
{
    if (mousePointer_ == 99 && !mouseIcon_.isNull()) textEntry_->setCursor(QCursor(mouseIcon_));
    else if (mousePointer_ == 0) textEntry_->unsetCursor();
    else textEntry_->setCursor(CursorShapeOf(mousePointer_));
}

int Valtrix::SelLength() const
{
    return static_cast<int>(textEntry_->selectionLength());
}

void Valtrix::SetSelLength(int length)
{
    if (!site_.AskLeave("SelLength")) return;
    const int start = SelStart();
    const int available = static_cast<int>(textEntry_->text().size()) - start;
    textEntry_->setSelection(start, std::clamp(length, 0, std::max(available, 0)));
    site_.Notify("SelLength");
}

int Valtrix::SelStart() const
{
    return static_cast<int>(textEntry_->hasSelectedText() ? textEntry_->selectionStart() : textEntry_->cursorPosition());
}

void Valtrix::SetSelStart(int start)
{
    if (!site_.AskLeave("SelStart")) return;
    textEntry_->setCursorPosition(std::clamp(start, 0, static_cast<int>(textEntry_->text().size())));
    site_.Notify("SelStart");
}

QString Valtrix::SelText() const
{
    return textEntry_->selectedText();
}

void Valtrix::SetSelText(const QString& text)
{
    if (!site_.AskLeave("SelText")) return;
    const QString shown = textEntry_->text();
    const int start = SelStart();
    const QString replaced = shown.left(start) + text + shown.mid(start + SelLength());
    textEntry_->setText(replaced);
    textEntry_->setCursorPosition(std::min(start + static_cast<int>(text.size()), static_cast<int>(textEntry_->text().size())));
    FormatBox();
    site_.Notify("SelText");
}

// --- text and number properties ---------------------------------------------

QString Valtrix::Text() const
{
    return textEntry_->text();
}

void Valtrix::SetText(const QString& text)
{
    if (!site_.AskLeave("Text")) return;
    WriteBox(FormatNumberText(ToBytes(text), settings_, ValtrixLocale()));
    settings_.Text = BoxText();
    site_.Notify("Text");
}

double Valtrix::NumVal() const
{
    return NumberTextToValue(BoxText(), settings_, true, ValtrixLocale());
}

void Valtrix::SetNumVal(double value)
{
    WriteBox(ValueToNumberText(value, settings_, true, ValtrixLocale()));
}

void Valtrix::SetNumType(int kind)
{
    if (kind < INT16_MIN || kind > INT16_MAX) return; // no 16-bit kind: nothing to change
    if (!site_.AskLeave("NumType")) return;
    settings_.NumType = static_cast<int16_t>(kind);
    SetNumTypeDefaults(settings_, ValtrixLocale());
    // The defaults pass through the property procedures, which apply their rules.
    const NumberSettings defaults = settings_;
    SetNumFormat(FromBytes(defaults.NumFormat));
    SetNumMin(defaults.NumMin);
    SetNumMax(defaults.NumMax);
    SetMaxLength(defaults.MaxLength);
    WriteBox(FormatNumberText(settings_.Text, settings_, ValtrixLocale()));
    SetNumIncUpDn(defaults.NumIncUpDn);
    SetNumIncPageUpDn(defaults.NumIncPageUpDn);
    SetNumIncCtrlUpDn(defaults.NumIncCtrlUpDn);
    SetNumIncCtrlPageUpDn(defaults.NumIncCtrlPageUpDn);
    site_.Notify("NumType");
}

QString Valtrix::NumFormat() const
{
    return FromBytes(settings_.NumFormat);
}

void Valtrix::SetNumFormat(const QString& pattern)
{
    if (!site_.AskLeave("NumFormat")) return;
    // The pattern is formatted as a number of the box's kind with itself.
    const std::string bytes = ToBytes(pattern);
    NumberSettings scratch = settings_;
    scratch.NumType = NumFormatValueType(settings_);
    scratch.NumFormat = bytes;
    scratch.NumMin = 0;
    scratch.NumMax = 0;
    std::string formatted = FormatNumberText(bytes, scratch, ValtrixLocale());
    if (settings_.MaxLength > 0 && formatted.size() > static_cast<size_t>(settings_.MaxLength)) {
        formatted.resize(static_cast<size_t>(settings_.MaxLength));
    }
    settings_.NumFormat = formatted;
    site_.Notify("NumFormat");
    FormatBox();
}

void Valtrix::SetNumMin(double limit)
{
    if (!site_.AskLeave("NumMin") || !LimitsSettable(settings_)) return;
    NumberSettings scratch = settings_;
    scratch.NumMin = limit;
    settings_.NumMin = RewriteInKind(limit, scratch, LimitValueType(scratch), LimitValuePattern(scratch, ValtrixLocale()),
                                     ValtrixLocale());
    site_.Notify("NumMin");
    FormatBox();
}

void Valtrix::SetNumMax(double limit)
{
    if (!site_.AskLeave("NumMax") || !LimitsSettable(settings_)) return;
    NumberSettings scratch = settings_;
    scratch.NumMax = limit;
    settings_.NumMax = RewriteInKind(limit, scratch, LimitValueType(scratch), LimitValuePattern(scratch, ValtrixLocale()),
                                     ValtrixLocale());
    site_.Notify("NumMax");
    FormatBox();
}

void Valtrix::SetMaxLength(short length)
{
    if (!site_.AskLeave("MaxLength")) return;
    if (LimitsSettable(settings_)) {
        NumberSettings scratch = settings_;
        scratch.NumMin = 0;
        const double value = RewriteInKind(length, scratch, MaxLengthValueType(scratch),
                                           MaxLengthValuePattern(scratch), ValtrixLocale());
        settings_.MaxLength = static_cast<int16_t>(WrapToWhole(value, 16));
        site_.Notify("MaxLength");
        FormatBox();
    }
    ApplyBoxLength();
}

void Valtrix::ApplyBoxLength()
{
    lengthLimit_->limit = settings_.MaxLength;
}

int Valtrix::BoxMaxLength() const
{
    return lengthLimit_->limit;
}

void Valtrix::SetStep(double NumberSettings::*field, const char* name, double step)
{
    if (!site_.AskLeave(name) || !StepsSettable(settings_)) return;
    NumberSettings scratch = settings_;
    scratch.NumMin = 0;
    settings_.*field = RewriteInKind(step, scratch, StepValueType(scratch), StepValuePattern(scratch, ValtrixLocale()),
                                     ValtrixLocale());
    site_.Notify(name);
}

void Valtrix::SetNumIncUpDn(double step)
{
    SetStep(&NumberSettings::NumIncUpDn, "NumIncUpDn", step);
}

void Valtrix::SetNumIncPageUpDn(double step)
{
    SetStep(&NumberSettings::NumIncPageUpDn, "NumIncPageUpDn", step);
}

void Valtrix::SetNumIncCtrlUpDn(double step)
{
    SetStep(&NumberSettings::NumIncCtrlUpDn, "NumIncCtrlUpDn", step);
}

void Valtrix::SetNumIncCtrlPageUpDn(double step)
{
    SetStep(&NumberSettings::NumIncCtrlPageUpDn, "NumIncCtrlPageUpDn", step);
}

void Valtrix::ShowAboutBox()
{
    ShowValtrixAbout();
}

// --- the inner box ------------------------------------------------------------

std::string Valtrix::BoxText() const
{
    return ToBytes(textEntry_->text());
}

// A program's write of the box: the caret goes to the start, as it does for
// any text set from outside; an unchanged text raises no change.
void Valtrix::WriteBox(const std::string& text)
{
    textEntry_->setText(FromBytes(text));
    textEntry_->setCursorPosition(0);
}

void Valtrix::FormatBox()
{
    WriteBox(FormatNumberText(BoxText(), settings_, ValtrixLocale()));
}

void Valtrix::SelectAll()
{
    textEntry_->selectAll();
}

void Valtrix::OnTextChanged()
{
    // The checked text goes back into the box; that write is a change of its
    // own and raises Change first, so the host only ever sees checked text.
    const QString shown = textEntry_->text();
    const QString checked = FromBytes(CheckNumberText(ToBytes(shown), settings_, ValtrixLocale()));
    if (checked != shown) {
        const int caret = static_cast<int>(textEntry_->cursorPosition());
        textEntry_->setText(checked);
        textEntry_->setCursorPosition(std::min(caret, static_cast<int>(checked.size())));
    }
    lengthLimit_->previous = static_cast<int>(textEntry_->text().size());
    emit Change();
}

void Valtrix::OnGotFocus()
{
    SelectAll();
    emit GotFocus();
}

bool Valtrix::ValidationCancelled(Qt::FocusReason reason)
{
    // The focus has moved already; its new place decides.
    QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == textEntry_ || next->window() != window() || !CausesValidationOf(next))
        return false;
    bool cancel = false;
    emit Validate(cancel);
    if (!cancel) return false;
    ++focusRestoring;
    textEntry_->setFocus(Qt::OtherFocusReason);
    --focusRestoring;
    // A box that cannot have the focus back (hidden or disabled meanwhile) is left.
    if (QApplication::focusWidget() != textEntry_) return false;
    if (reason == Qt::MouseFocusReason) new PressDropper;
    return true;
}

void Valtrix::OnLostFocus()
{
    FormatBox();
    emit LostFocus();
}

bool Valtrix::HostPreviewsKeys() const
{
    // The hosting window's KeyPreview, read by name; a window without one does not preview.
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        const QVariant preview = w->property("KeyPreview");
        bool value = false;
        if (preview.isValid()) return VariantToBool(preview, value) && value;
        if (w->isWindow()) break;
    }
    return false;
}

bool Valtrix::OnKeyPress(QKeyEvent* event)
{
    short keyCode = VirtualKeyCode(event);
    short shift = ShiftMask(event->modifiers());
    const bool preview = HostPreviewsKeys();
    if (preview) emit KeyDown(keyCode, shift);

    if (shift == 0 || shift == kCtrlBit) {
        const bool ctrl = shift == kCtrlBit;
        double size = 0;
        double direction = 1;
        switch (keyCode) {
        case kKeyUp: size = ctrl ? settings_.NumIncCtrlUpDn : settings_.NumIncUpDn; break;
        case kKeyDown: size = ctrl ? settings_.NumIncCtrlUpDn : settings_.NumIncUpDn; direction = -1; break;
        case kKeyPageUp: size = ctrl ? settings_.NumIncCtrlPageUpDn : settings_.NumIncPageUpDn; break;
        case kKeyPageDown: size = ctrl ? settings_.NumIncCtrlPageUpDn : settings_.NumIncPageUpDn; direction = -1; break;
        default: break;
        }
        if (keyCode == kKeyEnter && !Locked()) {
            FormatBox();
            SelectAll();
        } else if (size != 0 && !Locked()) {
            WriteBox(StepNumberText(BoxText(), settings_, direction * std::fabs(size), ValtrixLocale()));
            SelectAll();
            keyCode = 0;
        }
    }
    if (!preview) emit KeyDown(keyCode, shift);

    const int typed = TypedCode(event);
    if (typed < 0) return keyCode != 0;
    const std::string text = BoxText();
    short keyAscii = FilterNumberKey({text, SelStart(), SelLength()}, static_cast<int16_t>(typed), settings_,
                                     ValtrixLocale());
    emit KeyPress(keyAscii);
    return InsertTypedCode(textEntry_, keyAscii, typed);
}

void Valtrix::OnKeyRelease(QKeyEvent* event)
{
    if (event->isAutoRepeat()) return;
    short keyCode = VirtualKeyCode(event);
    short shift = ShiftMask(event->modifiers());
    emit KeyUp(keyCode, shift);
}

QFont Valtrix::AmbientFont() const
{
    if (site_.Site() != nullptr) return site_.Site()->AmbientFont();
    return parentWidget() != nullptr ? parentWidget()->font() : QApplication::font();
}

} // namespace zelt
