// The Valtrix control: a one-line box that edits one number of one of the
// eighteen number kinds. Its inner box textEntry takes the typing; the control
// filters every typed key, checks every change, formats the text when the box
// is left, and steps the value with the arrow and page keys.
//
// Its properties are Qt properties under their published names, so hosts and
// property pages reach them by name. The events are signals; the key events
// pass their arguments by reference and must be connected directly, so that a
// handler's change is seen by the control.
#pragma once

#include "platform/controlhost/classregistry.h"
#include "platform/controlhost/controlsite.h"
#include "platform/controlhost/propertybag.h"
#include "valtrix/numbertypes.h"
#include "valtrix/valtrixexport.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>

class QKeyEvent;
class QLineEdit;

namespace zelt {

class ValtrixTextEntry;
class BoxLengthLimit;

class VALTRIX_EXPORT Valtrix : public QWidget {
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int Appearance READ Appearance WRITE SetAppearance)
    Q_PROPERTY(bool CausesValidation READ CausesValidation WRITE SetCausesValidation)
    Q_PROPERTY(bool HideSelection READ HideSelection)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength DESIGNABLE false)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart DESIGNABLE false)
    Q_PROPERTY(QString SelText READ SelText WRITE SetSelText DESIGNABLE false)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double NumVal READ NumVal WRITE SetNumVal STORED false)
    Q_PROPERTY(int NumType READ NumType WRITE SetNumType)
    Q_PROPERTY(QString NumFormat READ NumFormat WRITE SetNumFormat)
    Q_PROPERTY(double NumMin READ NumMin WRITE SetNumMin)
    Q_PROPERTY(double NumMax READ NumMax WRITE SetNumMax)
    Q_PROPERTY(short MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(double NumIncUpDn READ NumIncUpDn WRITE SetNumIncUpDn)
    Q_PROPERTY(double NumIncPageUpDn READ NumIncPageUpDn WRITE SetNumIncPageUpDn)
    Q_PROPERTY(double NumIncCtrlUpDn READ NumIncCtrlUpDn WRITE SetNumIncCtrlUpDn)
    Q_PROPERTY(double NumIncCtrlPageUpDn READ NumIncCtrlPageUpDn WRITE SetNumIncCtrlPageUpDn)

public:
    enum BorderStyleConstants { None = 0, FixedSingle = 1 };
    Q_ENUM(BorderStyleConstants)
    enum AppearaceConstants { Flat = 0, ThreeDimensional = 1 };
    Q_ENUM(AppearaceConstants)

    // Colours are OLE colours: 0x00BBGGRR, or 0x800000nn for system colour nn.
    static constexpr uint32_t kSystemWindow = 0x80000005u;
    static constexpr uint32_t kSystemWindowText = 0x80000008u;

    explicit Valtrix(QWidget* parent = nullptr);
    ~Valtrix() override;

    uint BackColor() const { return backColor_; }
    void SetBackColor(uint color);
    uint ForeColor() const { return foreColor_; }
    void SetForeColor(uint color);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QFont Font() const;
    void SetFont(const QFont& font);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);
    int Appearance() const { return appearance_; }
    void SetAppearance(int appearance);
    bool CausesValidation() const { return causesValidation_; }
    void SetCausesValidation(bool causes);
    bool HideSelection() const;
    bool Locked() const;
    void SetLocked(bool locked);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(const QPixmap& icon);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);
    int SelLength() const;
    void SetSelLength(int length);
    int SelStart() const;
    void SetSelStart(int start);
    QString SelText() const;
    void SetSelText(const QString& text);
    QString Text() const;
    void SetText(const QString& text);
    double NumVal() const;
    void SetNumVal(double value);
    int NumType() const { return settings_.NumType; }
    void SetNumType(int kind);
    QString NumFormat() const;
    void SetNumFormat(const QString& pattern);
    double NumMin() const { return settings_.NumMin; }
    void SetNumMin(double limit);
    double NumMax() const { return settings_.NumMax; }
    void SetNumMax(double limit);
    short MaxLength() const { return settings_.MaxLength; }
    void SetMaxLength(short length);
    double NumIncUpDn() const { return settings_.NumIncUpDn; }
    void SetNumIncUpDn(double step);
    double NumIncPageUpDn() const { return settings_.NumIncPageUpDn; }
    void SetNumIncPageUpDn(double step);
    double NumIncCtrlUpDn() const { return settings_.NumIncCtrlUpDn; }
    void SetNumIncCtrlUpDn(double step);
    double NumIncCtrlPageUpDn() const { return settings_.NumIncCtrlPageUpDn; }
    void SetNumIncCtrlPageUpDn(double step);

    // Shows the library's About box; returns when it is closed.
    Q_INVOKABLE void ShowAboutBox();

    // The container's side.
    void SetSite(ControlSite* site) { site_.SetSite(site); }
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    const NumberSettings& Settings() const { return settings_; }
    QLineEdit* TextEntry() const;

    QSize sizeHint() const override;

signals:
    void KeyDown(short& KeyCode, short& Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short& Shift);
    void Click();
    void DblClick();
    void Change();
    // The container's focus events, after the control's own focus handling.
    void GotFocus();
    void LostFocus();
    // The container's validation: raised when the focus leaves the box for a
    // control of the same window whose CausesValidation is true, before the
    // box's own leaving; a handler that sets Cancel keeps the focus in the box.
    void Validate(bool& Cancel);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ValtrixTextEntry;

    // Handlers of the inner box; the key handler tells whether the box's own
    // editing should still see the key.
    bool OnKeyPress(QKeyEvent* event);
    void OnKeyRelease(QKeyEvent* event);
    void OnTextChanged();
    void OnGotFocus();
    void OnLostFocus();
    // Raises Validate when the focus has gone to a control that causes
    // validation; true when the handler cancelled and the focus is back here.
    bool ValidationCancelled(Qt::FocusReason reason);
    void SelectAll();
    void FormatBox();
    bool HostPreviewsKeys() const;

    std::string BoxText() const;
    void WriteBox(const std::string& text);
    void ApplyColors();
    void ApplyLook();
    void ApplyBoxLength();
    int BoxMaxLength() const;
    void ApplyCursor();
    void SetStep(double NumberSettings::*field, const char* name, double step);
    QFont AmbientFont() const;

    LiveObjectToken alive_;
    SiteLink site_;
    NumberSettings settings_;
    ValtrixTextEntry* textEntry_ = nullptr;
    BoxLengthLimit* lengthLimit_ = nullptr;
    uint32_t backColor_ = kSystemWindow;
    uint32_t foreColor_ = kSystemWindowText;
    int borderStyle_ = FixedSingle;
    int alignment_ = 0;
    int appearance_ = ThreeDimensional;
    bool causesValidation_ = true;
    int mousePointer_ = 0;
    QPixmap mouseIcon_;
};

} // namespace zelt
