// Saving and loading a Valtrix box in its host's property bag.
#include "valtrix/valtrix.h"

#include "platform/controlhost/variantvalue.h"
#include "valtrix/boxtext.h"
#include "valtrix/localsettings.h"
#include "valtrix/numbertext.h"

#include <QLineEdit>

namespace zelt {

namespace {

// These two defaults serve InitProperties, ReadProperties and WriteProperties alike, so a new box,
// a missing key and the default written beside a value agree. Change them here and not in one of
// the methods.
constexpr short kDefaultNumType = UserDecimal;
constexpr double kDefaultNumMax = 100;

// Keeps a value and its default in the same variant type. The cast narrows without a check: 70000
// would be stored as 4464.
QVariant Short(int value)
{
    return QVariant::fromValue<short>(static_cast<short>(value));
}

// Each read converts the stored value to its target's type; a value that does
// not convert is skipped and the target keeps what it had.
template <typename T, typename Convert>
void ReadInto(const PropertyBag& bag, const char* key, const QVariant& defaultValue, Convert convert, T& target)
{
    // The conversion works on a local value, so a conversion that fails halfway cannot leave a
    // half-written result in the target.
    T value{};
    if (convert(bag.Read(QLatin1String(key), defaultValue), value)) target = value;
}

// These three give ReadInto a converter with a fixed output type, from which the integer width
// follows.
bool ToInt16(const QVariant& v, int16_t& out) { return VariantToInteger(v, out); }
bool ToInt32(const QVariant& v, int32_t& out) { return VariantToInteger(v, out); }
bool ToUInt32(const QVariant& v, uint32_t& out) { return VariantToInteger(v, out); }

} // namespace

// Sets the number settings of a new box to the values ReadProperties falls back on for missing
// keys. MaxLength, the text and the look are not touched here.
void Valtrix::InitProperties()
{
    RefreshValtrixLocale();
    settings_.NumType = kDefaultNumType;
    settings_.NumFormat = "0";
    settings_.NumMin = 0;
    settings_.NumMax = kDefaultNumMax;
    settings_.NumIncUpDn = 0;
    settings_.NumIncPageUpDn = 0;
    settings_.NumIncCtrlUpDn = 0;
    settings_.NumIncCtrlPageUpDn = 0;
}

// The order matters: the locale comes before the format and text that are converted with it, the
// length limit before the text, and the text before the selection that is clamped to it.
void Valtrix::ReadProperties(const PropertyBag& bag)
{
    RefreshValtrixLocale();
    const LocaleStrings& locale = ValtrixLocale();

    ReadInto(bag, "NumType", Short(kDefaultNumType), ToInt16, settings_.NumType);
    QString text;
    if (VariantToString(bag.Read(QStringLiteral("NumFormat"), QStringLiteral("0")), text)) {
        // The format and, further down, the text are not taken as stored: both first pass through
        // the locale strings refreshed above.
        settings_.NumFormat = LocaliseStoredFormat(ToBytes(text), locale);
    }
    ReadInto(bag, "NumMin", 0.0, VariantToDouble, settings_.NumMin);
    ReadInto(bag, "NumMax", kDefaultNumMax, VariantToDouble, settings_.NumMax);
    ReadInto(bag, "MaxLength", Short(0), ToInt16, settings_.MaxLength);
    // Applied before WriteBox below, so the stored text meets the limit that belongs to it and not
    // the one the box had before.
    ApplyBoxLength();
    if (VariantToString(bag.Read(QStringLiteral("Text"), QString()), text)) {
        settings_.Text = LocaliseStoredText(ToBytes(text), locale);
        WriteBox(settings_.Text);
    }
    ReadInto(bag, "NumIncUpDn", 0.0, VariantToDouble, settings_.NumIncUpDn);
    ReadInto(bag, "NumIncPageUpDn", 0.0, VariantToDouble, settings_.NumIncPageUpDn);
    ReadInto(bag, "NumIncCtrlUpDn", 0.0, VariantToDouble, settings_.NumIncCtrlUpDn);
    ReadInto(bag, "NumIncCtrlPageUpDn", 0.0, VariantToDouble, settings_.NumIncCtrlPageUpDn);

    // The box's own properties, straight into the box.
    ReadInto(bag, "BackColor", QVariant::fromValue<uint>(kSystemWindow), ToUInt32, backColor_);
    ReadInto(bag, "ForeColor", QVariant::fromValue<uint>(kSystemWindowText), ToUInt32, foreColor_);
    // Runs once both colours are read, so the box never shows a new background with an old
    // foreground.
    ApplyColors();
    bool flag = false;
    if (VariantToBool(bag.Read(QStringLiteral("Enabled"), true), flag)) TextEntry()->setEnabled(flag);
    QFont font;
    if (VariantToFont(bag.Read(QStringLiteral("Font"), AmbientFont()), font)) TextEntry()->setFont(font);
    // One variable serves several reads. Each result is used only inside its own successful
    // branch, so a failed read cannot pass on the number of the read before it.
    int16_t number = 0;
    if (ToInt16(bag.Read(QStringLiteral("BorderStyle"), Short(FixedSingle)), number)) borderStyle_ = number;
    if (ToInt16(bag.Read(QStringLiteral("Alignment"), Short(0)), number)) alignment_ = number;
    if (ToInt16(bag.Read(QStringLiteral("Appearance"), Short(ThreeDimensional)), number)) appearance_ = number;
    ApplyLook();
    ReadInto(bag, "CausesValidation", true, VariantToBool, causesValidation_);
    if (VariantToBool(bag.Read(QStringLiteral("Locked"), false), flag)) TextEntry()->setReadOnly(flag);

    QPixmap icon;
    if (VariantToPixmap(bag.Read(QStringLiteral("MouseIcon"), QPixmap()), icon)) SetMouseIcon(icon);

    if (ToInt16(bag.Read(QStringLiteral("MousePointer"), Short(0)), number)) {
        mousePointer_ = number;
        ApplyCursor();
    }
    int32_t position = 0;
    const int length = static_cast<int>(TextEntry()->text().size());
    if (ToInt32(bag.Read(QStringLiteral("SelLength"), 0), position)) {
        // The length is cut to what remains after the selection start: with 10 characters, a start
        // of 4 and a stored length of 9, 6 are selected. The inner max keeps the upper bound at 0
        // or more, which std::clamp needs.
        TextEntry()->setSelection(SelStart(), std::clamp(position, 0, std::max(length - SelStart(), 0)));
    }
    if (ToInt32(bag.Read(QStringLiteral("SelStart"), 0), position)) {
        TextEntry()->setCursorPosition(std::clamp(position, 0, length));
    }
    // QLineEdit::insert replaces the selected text, so an empty string still has an effect while
    // something is selected. With neither text nor selection the call is left out.
    if (VariantToString(bag.Read(QStringLiteral("SelText"), QString()), text) &&
        (!text.isEmpty() || TextEntry()->hasSelectedText())) {
        TextEntry()->insert(text);
    }
}

// Each value goes out with its default, which has to equal the one ReadProperties passes for the
// same key. Otherwise a bag that leaves out default values would load back something else.
void Valtrix::WriteProperties(PropertyBag& bag) const
{
    bag.Write(QStringLiteral("NumType"), Short(settings_.NumType), Short(kDefaultNumType));
    bag.Write(QStringLiteral("NumFormat"), FromBytes(settings_.NumFormat), QStringLiteral("0"));
    bag.Write(QStringLiteral("NumMin"), settings_.NumMin, 0.0);
    bag.Write(QStringLiteral("NumMax"), settings_.NumMax, kDefaultNumMax);
    bag.Write(QStringLiteral("MaxLength"), Short(settings_.MaxLength), Short(0));
    bag.Write(QStringLiteral("MaxLength"), QVariant::fromValue<int>(BoxMaxLength()), QVariant::fromValue<int>(0));
    bag.Write(QStringLiteral("NumIncUpDn"), settings_.NumIncUpDn, 0.0);
    bag.Write(QStringLiteral("NumIncPageUpDn"), settings_.NumIncPageUpDn, 0.0);
    bag.Write(QStringLiteral("NumIncCtrlUpDn"), settings_.NumIncCtrlUpDn, 0.0);
    bag.Write(QStringLiteral("NumIncCtrlPageUpDn"), settings_.NumIncCtrlPageUpDn, 0.0);
    // Colours travel as unsigned 32-bit numbers in both directions, so one with its top bit set
    // does not turn negative.
    bag.Write(QStringLiteral("BackColor"), QVariant::fromValue<uint>(backColor_), QVariant::fromValue<uint>(kSystemWindow));
    bag.Write(QStringLiteral("ForeColor"), QVariant::fromValue<uint>(foreColor_),
              QVariant::fromValue<uint>(kSystemWindowText));
    bag.Write(QStringLiteral("Enabled"), TextEntry()->isEnabled(), true);
    bag.Write(QStringLiteral("Font"), TextEntry()->font(), AmbientFont());
    bag.Write(QStringLiteral("BorderStyle"), Short(borderStyle_), Short(FixedSingle));
    bag.Write(QStringLiteral("Alignment"), Short(alignment_), Short(0));
    bag.Write(QStringLiteral("Appearance"), Short(appearance_), Short(ThreeDimensional));
    bag.Write(QStringLiteral("CausesValidation"), causesValidation_, true);
    bag.Write(QStringLiteral("Locked"), TextEntry()->isReadOnly(), false);
    bag.Write(QStringLiteral("MouseIcon"), MouseIcon(), QPixmap());
    bag.Write(QStringLiteral("MousePointer"), Short(mousePointer_), Short(0));
    bag.Write(QStringLiteral("SelLength"), QVariant::fromValue<int>(SelLength()), QVariant::fromValue<int>(0));
    bag.Write(QStringLiteral("SelStart"), QVariant::fromValue<int>(SelStart()), QVariant::fromValue<int>(0));
    bag.Write(QStringLiteral("SelText"), SelText(), QString());
    bag.Write(QStringLiteral("Text"), Text(), QString());
}

} // namespace zelt
