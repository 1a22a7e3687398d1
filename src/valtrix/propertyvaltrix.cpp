/*
 * Edits one Valtrix control's number settings through a working record, pageSettings, which stands
 * between the control and the boxes. A selection reads the control's properties into the record,
 * and ShowPageSettings then writes every box from it. Typing changes only the box's text; leaving
 * a box formats that text, stores it in the record and redraws the whole page, since one value can
 * change how the others are shown. Apply sends the record's kind first and takes the remaining
 * values from the boxes' texts. A box works with settings derived anew from the record whenever it
 * needs them, so the record must be up to date before a box is written.
 */
#include "valtrix/propertyvaltrix.h"

#include "platform/controlhost/propertyaccess.h"
#include "valtrix/boxinput.h"
#include "valtrix/boxtext.h"
#include "valtrix/formabout.h"
#include "valtrix/localsettings.h"
#include "valtrix/numbercheck.h"
#include "valtrix/numberkeys.h"
#include "valtrix/numbertext.h"
#include "valtrix/valtrixserver.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace zelt {

namespace {

// Starting length limit of a box. ShowPageSettings replaces it by the record's MaxLength for the
// format and text boxes; the limit and step boxes keep 32.
constexpr int kBoxLimit = 32;
constexpr int kMaxLengthBoxLimit = 4;

// The position in this table is the kind's number: the constructor stores the loop index as the
// entry's data, so the order must follow NumTypeConstants.
constexpr const char* kNumTypeEntries[kNumTypeCount] = {
    "0 - Decimal Byte",   "1 - Signed Decimal Byte", "2 - Hex Byte",   "3 - Decimal Integer",
    "4 - Signed Decimal Integer", "5 - Hex Integer", "6 - Decimal Long", "7 - Signed Decimal Long",
    "8 - Hex Long",       "9 - Frequency (MHz)",     "10 - User Decimal", "11 - Signed User Decimal",
    "12 - User Float",    "13 - Signed User Float",  "14 - ASCII",     "15 - VKP Address",
    "16 - IP Address",    "17 - MAC Address",
};

// False when the focus comes or goes with the whole window or a popup menu. Switching to another
// program and back therefore neither formats a half-typed value nor selects the text again.
bool WithinWindow(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// An ASCII box's default text under its letter pattern: a number text is
// formatted with the pattern when the pattern has digit places; any other text
// is shown as it is.
std::string AsciiDefaultText(const NumberSettings& settings, const LocaleStrings& locale)
{
    const std::string pattern = NumFormatPattern(settings, locale);
    double value = 0;
    // The pattern is tested first, so a text is read as a number only when there are digit places
    // to put it in; value is used only if that reading succeeds.
    if (pattern.find_first_of("0#") != std::string::npos && ReadNumberText(settings.Text, locale, value)) {
        return FormatWithPattern(value, pattern, locale);
    }
    return settings.Text;
}

} // namespace

// One of the page's number boxes: keys through the filter, focus to the page.
class propertyValtrix::NumberBox : public QLineEdit {
public:
    NumberBox(QWidget* parent, std::function<NumberSettings()> typingSettings, std::function<void(NumberBox*)> onLeave)
        : QLineEdit(parent), typing(std::move(typingSettings)), leaving(std::move(onLeave))
    {
        // The limit is created with the box as its parent because setValidator does not take
        // ownership of a validator.
        limit = new BoxLengthLimit(this);
        limit->limit = kBoxLimit;
        setValidator(limit);
    }

    // Called on each typed key and each text change instead of being kept as a value, so a box
    // follows a new kind or range at once.
    std::function<NumberSettings()> typing;
    // Called after the box has handled losing the focus, and only for a move within the window;
    // this is where the text is formatted and stored.
    std::function<void(NumberBox*)> leaving;
    BoxLengthLimit* limit = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int typed = TypedCode(event);
        // A negative code means the key types no character for the filter, so the line edit
        // handles it unfiltered.
        if (typed < 0) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const std::string shown = ToBytes(text());
        // The filter needs the place where the character would go: the start of the selection it
        // would replace, or the caret when nothing is selected. With "1234" and "23" selected,
        // start is 1 and the length 2.
        const int start = static_cast<int>(hasSelectedText() ? selectionStart() : cursorPosition());
        const int16_t key = FilterNumberKey({shown, start, static_cast<int>(selectionLength())},
                                            static_cast<int16_t>(typed), typing(), ValtrixLocale());
        // The original event reaches the line edit only if InsertTypedCode returns true. Otherwise
        // it is accepted here, so that the key does not travel on to the page.
        if (InsertTypedCode(this, key, typed)) QLineEdit::keyPressEvent(event);
        else event->accept();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (WithinWindow(event)) selectAll();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (WithinWindow(event)) leaving(this);
    }
};

propertyValtrix::propertyValtrix(QWidget* parent) : PropertyPage(parent), alive_(ValtrixServer())
{
    setObjectName(QStringLiteral("propertyValtrix"));
    Caption = QStringLiteral("NumberProperties");
    // The working record starts empty; the first selection fills it.
    pageSettings.NumType = 0;
    pageSettings.NumFormat.clear();
    pageSettings.NumMax = 0;

    comboNumType = new QComboBox(this);
    comboNumType->setObjectName(QStringLiteral("comboNumType"));
    comboNumType->setToolTip(QStringLiteral("Returns/Sets the Type of Number to be Edited."));
    for (int kind = 0; kind < kNumTypeCount; ++kind) comboNumType->addItem(QLatin1String(kNumTypeEntries[kind]), kind);
    // Adding the first entry made it current. Clearing that before the signal is connected keeps
    // the handler from running while the boxes are still null, and lets a first selection of kind
    // 0 count as a change.
    comboNumType->setCurrentIndex(-1);
    // This signal also fires when the program sets the index, and PropertyPage_SelectionChanged
    // relies on that to load a kind's defaults. An index of -1 carries no kind and is ignored.
    connect(comboNumType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) comboNumType_Click();
    });

    txtMaxLength = AddBox(
        [this] {
            // While typing, the length is treated as a DecimalInteger whatever the page's kind is;
            // on leaving, it is formatted with MaxLengthSettings instead.
            NumberSettings s = pageSettings;
            s.NumType = DecimalInteger;
            return s;
        },
        [this](NumberBox* box) {
            // One snapshot serves both formatting and reading back; the inner lambda holds a copy,
            // so both steps use the same kind and pattern.
            const NumberSettings m = MaxLengthSettings();
            LeaveBox(box, m, [this, m](const std::string& formatted) {
                // MaxLength has 16 bits, and casting a double outside that range is undefined in
                // C++, so the value passes through WrapToWhole before the cast.
                pageSettings.MaxLength =
                    static_cast<int16_t>(WrapToWhole(NumberTextToValue(formatted, m, false, ValtrixLocale()), 16));
            });
        });
    static_cast<NumberBox*>(txtMaxLength)->limit->limit = kMaxLengthBoxLimit;
    txtNumFormat = AddBox([this] { return FormatSettings(); },
                          [this](NumberBox* box) {
                              NumberSettings f = FormatSettings();
                              // The typed pattern is both the text to format and the pattern to
                              // format it with, as in the control's SetNumFormat. An ASCII value
                              // kind gets an empty pattern, so the text is not applied to itself.
                              f.NumFormat = f.NumType == ASCII ? std::string() : ToBytes(box->text());
                              LeaveBox(box, f, [this](const std::string& formatted) { pageSettings.NumFormat = formatted; });
                          });
    // Builds the box for either limit; the member pointer says which field it edits. It is
    // captured by value because the handlers outlive the constructor.
    auto limitBox = [this](double NumberSettings::*field) {
        return AddBox([this] { return LimitSettings(); },
                      [this, field](NumberBox* box) {
                          // The typed limit stands in the formatting settings, so that
                          // formatting can only move it to the other limit.
                          NumberSettings l = LimitSettings();
                          // With NumMin 50 and NumMax 100, a minimum box that reads as 20 gives l
                          // the range 20..100, so the old minimum of 50 plays no part in the
                          // formatting.
                          l.*field = NumberTextToValue(ToBytes(box->text()), l, false, ValtrixLocale());
                          LeaveBox(box, l, [this, l, field](const std::string& formatted) {
                              pageSettings.*field = NumberTextToValue(formatted, l, false, ValtrixLocale());
                          });
                      });
    };
    txtNumMin = limitBox(&NumberSettings::NumMin);
    txtNumMax = limitBox(&NumberSettings::NumMax);
    txtText = AddBox([this] { return pageSettings; },
                     [this](NumberBox* box) {
                         // Here the formatting settings are the record itself, by reference. That
                         // works because LeaveBox finishes formatting before the store step
                         // changes the record's Text.
                         LeaveBox(box, pageSettings, [this](const std::string& formatted) { pageSettings.Text = formatted; });
                     });
    auto stepBox = [this](double NumberSettings::*field) {
        NumberBox* box = AddBox([this] { return StepSettings(); },
                                [this, field](NumberBox* b) {
                                    NumberSettings s = StepSettings();
                                    // A step is measured from zero, not from the box's minimum:
                                    // for a box of range 10..100, a step of 5 is formatted against
                                    // 0..100. The control's SetStep does the same.
                                    s.NumMin = 0;
                                    LeaveBox(b, s, [this, s, field](const std::string& formatted) {
                                        pageSettings.*field = NumberTextToValue(formatted, s, false, ValtrixLocale());
                                    });
                                });
        // Kept in a list so that ShowPageSettings can enable or disable the four steps together.
        stepBoxes_.push_back(box);
        return box;
    };
    txtNumIncUpDn = stepBox(&NumberSettings::NumIncUpDn);
    txtNumIncPageUpDn = stepBox(&NumberSettings::NumIncPageUpDn);
    txtNumIncCtrlUpDn = stepBox(&NumberSettings::NumIncCtrlUpDn);
    txtNumIncCtrlPageUpDn = stepBox(&NumberSettings::NumIncCtrlPageUpDn);

    buttonAbout = new QPushButton(QStringLiteral("A&bout"), this);
    buttonAbout->setObjectName(QStringLiteral("buttonAbout"));
    buttonAbout->setToolTip(QStringLiteral("Show the About Box for the Control."));
    connect(buttonAbout, &QPushButton::clicked, this, [this] { buttonAbout_Click(); });

    // One row per label. The member pointer names the page field that receives the label, and a
    // null tip marks the combo box, which already has its name and tool tip.
    struct Labelled { QLabel* propertyValtrix::*label; const char* name; const char* caption; QWidget* box; const char* tip; };
    const Labelled labelled[] = {
        {&propertyValtrix::lblNumType, "lblNumType", "NumT&ype:", comboNumType, nullptr},
        {&propertyValtrix::lblMaxLength, "lblMaxLength", "Max&Length:", txtMaxLength,
         "Sets the Maximum Number of Characters Allowed in the Number."},
        {&propertyValtrix::lblNumFormat, "lblNumFormat", "Num&Format:", txtNumFormat, "Returns/Sets the Format for the Number."},
        {&propertyValtrix::lblNumMin, "lblNumMin", "NumMi&n:", txtNumMin, "Returns/Sets the Minimum Value for the Number."},
        {&propertyValtrix::lblNumMax, "lblNumMax", "NumMa&x:", txtNumMax, "Returns/Sets the Maximum Value for the Number."},
        {&propertyValtrix::lblText, "lblText", "&Text:", txtText, "Returns/Sets the Default Text for the Number."},
        {&propertyValtrix::lblNumIncUpDn, "lblNumIncUpDn", "NumInc&UpDn:", txtNumIncUpDn,
         "Sets the Inc/Dec Value for when the Up/Dn Key is Pressed (0 = Disabled)."},
        {&propertyValtrix::lblNumIncPageUpDn, "lblNumIncPageUpDn", "NumIncPageU&pDn:", txtNumIncPageUpDn,
         "Sets the Inc/Dec Value for when the Page Up/Dn Key is Pressed (0 = Disabled)."},
        {&propertyValtrix::lblNumIncCtrlUpDn, "lblNumIncCtrlUpDn", "NumIncCtrlUp&Dn:", txtNumIncCtrlUpDn,
         "Sets the Inc/Dec Value for when the Up/Dn Key is Pressed (0 = Disabled)."},
        {&propertyValtrix::lblNumIncCtrlPageUpDn, "lblNumIncCtrlPageUpDn", "NumInc&CtrlPageUpDn:", txtNumIncCtrlPageUpDn,
         "Sets the Inc/Dec Value for when the Page Up/Dn Key is Pressed (0 = Disabled)."},
    };
    for (const Labelled& l : labelled) {
        auto* label = new QLabel(QLatin1String(l.caption), this);
        label->setObjectName(QLatin1String(l.name));
        // The buddy makes the letter after "&" in the caption move the focus to the box.
        label->setBuddy(l.box);
        this->*l.label = label;
        if (l.tip != nullptr) { // a text box: named as its label, "txt" for "lbl"
            l.box->setObjectName(QLatin1String("txt") + QLatin1String(l.name + 3));
            l.box->setToolTip(QLatin1String(l.tip));
        }
    }

    // Two columns: kind, length, format, limits and text on the left; the
    // four steps from the second row on the right, About beside the text.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblNumType, 0, 0, 1, 2);
    grid->addWidget(comboNumType, 1, 0, 1, 2);
    const std::pair<QLabel*, QWidget*> left[] = {{lblMaxLength, txtMaxLength}, {lblNumFormat, txtNumFormat},
                                                 {lblNumMin, txtNumMin},       {lblNumMax, txtNumMax},
                                                 {lblText, txtText}};
    const std::pair<QLabel*, QWidget*> right[] = {{lblNumIncUpDn, txtNumIncUpDn},
                                                  {lblNumIncPageUpDn, txtNumIncPageUpDn},
                                                  {lblNumIncCtrlUpDn, txtNumIncCtrlUpDn},
                                                  {lblNumIncCtrlPageUpDn, txtNumIncCtrlPageUpDn},
                                                  {nullptr, buttonAbout}};
    // Each pass fills two grid rows, a label above its box: row 0 uses grid rows 2 and 3, row 4
    // uses 10 and 11. Grid rows 0 and 1 belong to the kind.
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(left[row].first, 2 + 2 * row, 0);
        // The length box has a maximum width, so it is held to the left; the other boxes fill
        // their cell.
        grid->addWidget(left[row].second, 3 + 2 * row, 0, row == 0 ? Qt::AlignLeft : Qt::Alignment());
        if (right[row].first != nullptr) grid->addWidget(right[row].first, 2 + 2 * row, 1);
        grid->addWidget(right[row].second, 3 + 2 * row, 1);
    }
    txtMaxLength->setMaximumWidth(txtMaxLength->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);

    QWidget* order[] = {comboNumType, txtMaxLength, txtNumFormat, txtNumMin, txtNumMax, txtText, txtNumIncUpDn,
                        txtNumIncPageUpDn, txtNumIncCtrlUpDn, txtNumIncCtrlPageUpDn, buttonAbout};
    // Links each widget to the one before it, so the Tab key runs down the left column before the
    // right one.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

propertyValtrix::~propertyValtrix() = default;

propertyValtrix::NumberBox* propertyValtrix::AddBox(std::function<NumberSettings()> typing,
                                                     std::function<void(NumberBox*)> leaving)
{
    auto* box = new NumberBox(this, std::move(typing), std::move(leaving));
    // textChanged fires for the page's own writes as well as for typing, so texts written by
    // ShowPageSettings pass through the same check.
    connect(box, &QLineEdit::textChanged, this, [this, box] {
        const QString shown = box->text();
        const QString checked = FromBytes(CheckNumberText(ToBytes(shown), box->typing(), ValtrixLocale()));
        // This write enters the handler again, now with the checked text; the nesting ends once
        // the check returns its input unchanged.
        if (checked != shown) box->setText(checked);
        // Read from the box again, because the write above may have changed the length.
        box->limit->previous = static_cast<int>(box->text().size());
        SetChanged(true);
    });
    return box;
}

void propertyValtrix::LeaveBox(NumberBox* box, const NumberSettings& formatting,
                               const std::function<void(const std::string&)>& store)
{
    // The order matters: the text is formatted with the settings passed in, then stored, and only
    // then is the page redrawn from the record.
    const std::string formatted = FormatNumberText(ToBytes(box->text()), formatting, ValtrixLocale());
    store(formatted);
    SetBoxText(box, formatted);
    // One value can affect other boxes. Storing a MaxLength of 5, for example, makes 5 the length
    // limit of the format and text boxes.
    ShowPageSettings();
}

void propertyValtrix::SetBoxText(QLineEdit* box, const std::string& text)
{
    box->setText(FromBytes(text));
}

// Changes the kind and pattern on a copy only, so the record keeps the kind chosen on the page;
// the range stays the record's own.
NumberSettings propertyValtrix::LimitSettings() const
{
    NumberSettings s = pageSettings;
    s.NumType = LimitValueType(s);
    s.NumFormat = LimitValuePattern(s, ValtrixLocale());
    return s;
}

NumberSettings propertyValtrix::StepSettings() const
{
    NumberSettings s = pageSettings;
    s.NumType = StepValueType(s);
    s.NumFormat = StepValuePattern(s, ValtrixLocale());
    return s;
}

NumberSettings propertyValtrix::MaxLengthSettings() const
{
    NumberSettings s = pageSettings;
    s.NumType = MaxLengthValueType(s);
    s.NumFormat = MaxLengthValuePattern(s);
    return s;
}

NumberSettings propertyValtrix::FormatSettings() const
{
    NumberSettings s = pageSettings;
    s.NumType = NumFormatValueType(s);
    // An ASCII value kind keeps the range but has no pattern. Any other keeps the pattern and
    // works with the range 0..0, which the control's SetNumFormat also uses.
    if (s.NumType == ASCII) {
        s.NumFormat.clear();
    } else {
        s.NumMin = 0;
        s.NumMax = 0;
    }
    return s;
}

void propertyValtrix::ShowPageSettings()
{
    const LocaleStrings& locale = ValtrixLocale();
    // The limit is set before the text, so that the box takes its new text under the record's
    // current MaxLength; the text box below is treated the same way.
    static_cast<NumberBox*>(txtNumFormat)->limit->limit = pageSettings.MaxLength;
    SetBoxText(txtNumFormat, NumFormatValuePattern(pageSettings, locale));
    const NumberSettings limits = LimitSettings();
    SetBoxText(txtNumMin, ValueToNumberText(pageSettings.NumMin, limits, false, locale));
    SetBoxText(txtNumMax, ValueToNumberText(pageSettings.NumMax, limits, false, locale));
    SetBoxText(txtMaxLength, FormatWithPattern(pageSettings.MaxLength, "0", locale));
    static_cast<NumberBox*>(txtText)->limit->limit = pageSettings.MaxLength;
    // For number kinds the default text is turned into a value and back, which shows it in the
    // current pattern. An ASCII text may hold letters, which would not survive that, so it takes
    // its own path.
    SetBoxText(txtText, pageSettings.NumType == ASCII
                            ? AsciiDefaultText(pageSettings, locale)
                            : ValueToNumberText(NumberTextToValue(pageSettings.Text, pageSettings, false, locale),
                                                pageSettings, false, locale));
    const NumberSettings steps = StepSettings();
    SetBoxText(txtNumIncUpDn, ValueToNumberText(pageSettings.NumIncUpDn, steps, false, locale));
    SetBoxText(txtNumIncPageUpDn, ValueToNumberText(pageSettings.NumIncPageUpDn, steps, false, locale));
    SetBoxText(txtNumIncCtrlUpDn, ValueToNumberText(pageSettings.NumIncCtrlUpDn, steps, false, locale));
    SetBoxText(txtNumIncCtrlPageUpDn, ValueToNumberText(pageSettings.NumIncCtrlPageUpDn, steps, false, locale));
    // Asked of the record's own kind, not of the derived limit kind. The maximum length follows
    // the same rule as the two limits.
    const bool limitsSettable = LimitsSettable(pageSettings);
    txtNumMin->setEnabled(limitsSettable);
    txtNumMax->setEnabled(limitsSettable);
    txtMaxLength->setEnabled(limitsSettable);
    for (NumberBox* box : stepBoxes_) box->setEnabled(StepsSettable(pageSettings));
}

void propertyValtrix::comboNumType_Click()
{
    SetChanged(true);
    pageSettings.NumType = static_cast<int16_t>(comboNumType->currentData().toInt());
    // Replaces every other field of the record, so choosing another kind drops whatever was
    // entered for the previous one.
    SetNumTypeDefaults(pageSettings, ValtrixLocale());
    ShowPageSettings();
}

void propertyValtrix::PropertyPage_SelectionChanged()
{
    // Only the first selected control is shown.
    QVariant value;
    int16_t kind = 0;
    // The kind comes first: changing the combo's index runs comboNumType_Click, which writes the
    // kind's defaults into the record, and the reads below lay the control's values over them.
    // Read later, the kind would wipe them out.
    if (GetPropertyByName(SelectedControl(0), "NumType", value) && VariantToInteger(value, kind)) {
        const int entry = comboNumType->findData(static_cast<int>(kind));
        // A kind without an entry, such as 25, gives -1 here; the combo and the record's kind then
        // stay as they were. An entry that is already current raises no signal, so the defaults
        // are not loaded again.
        if (entry >= 0) comboNumType->setCurrentIndex(entry);
    }
    auto read = [this](const char* name, auto convert, auto& field) {
        QVariant v;
        // Converted into a temporary first, so a property that is missing or does not convert
        // leaves the field with its present value. field is a reference, hence the stripped type.
        std::remove_reference_t<decltype(field)> converted{};
        if (GetPropertyByName(SelectedControl(0), name, v) && convert(v, converted)) field = converted;
    };
    auto readText = [](const QVariant& v, std::string& out) {
        QString text;
        if (!VariantToString(v, text)) return false;
        out = ToBytes(text);
        return true;
    };
    auto readShort = [](const QVariant& v, int16_t& out) { return VariantToInteger(v, out); };
    read("NumFormat", readText, pageSettings.NumFormat);
    read("NumMin", VariantToDouble, pageSettings.NumMin);
    read("NumMax", VariantToDouble, pageSettings.NumMax);
    read("MaxLength", readShort, pageSettings.MaxLength);
    read("Text", readText, pageSettings.Text);
    read("NumIncUpDn", VariantToDouble, pageSettings.NumIncUpDn);
    read("NumIncPageUpDn", VariantToDouble, pageSettings.NumIncPageUpDn);
    read("NumIncCtrlUpDn", VariantToDouble, pageSettings.NumIncCtrlUpDn);
    read("NumIncCtrlPageUpDn", VariantToDouble, pageSettings.NumIncCtrlPageUpDn);
    // Needed even after the combo's handler has drawn the page, because the reads above came later
    // and the handler may not have run at all.
    ShowPageSettings();
}

void propertyValtrix::PropertyPage_ApplyChanges()
{
    // The kind first: the control resets the rest to the kind's defaults, and
    // the writes after it lay the page's values over them. Each write fetches
    // the first selected control anew; a write that fails is skipped.
    const LocaleStrings& locale = ValtrixLocale();
    SetPropertyByName(SelectedControl(0), "NumType", static_cast<int>(pageSettings.NumType));
    // Taken from the box, not from the record, so an edit in a box that still has the focus is
    // applied although it has not been stored yet.
    SetPropertyByName(SelectedControl(0), "NumFormat", txtNumFormat->text());
    // The limit texts are read back with the same derived settings that ShowPageSettings wrote
    // them with.
    const NumberSettings limits = LimitSettings();
    SetPropertyByName(SelectedControl(0), "NumMin", NumberTextToValue(ToBytes(txtNumMin->text()), limits, false, locale));
    SetPropertyByName(SelectedControl(0), "NumMax", NumberTextToValue(ToBytes(txtNumMax->text()), limits, false, locale));
    SetPropertyByName(SelectedControl(0), "MaxLength", txtMaxLength->text());
    // Written after the format, limits and length, because the control's SetText formats the text
    // with the settings in force at that moment.
    SetPropertyByName(SelectedControl(0), "Text", txtText->text());
    const NumberSettings steps = StepSettings();
    const std::pair<const char*, QLineEdit*> stepWrites[] = {{"NumIncUpDn", txtNumIncUpDn},
                                                             {"NumIncPageUpDn", txtNumIncPageUpDn},
                                                             {"NumIncCtrlUpDn", txtNumIncCtrlUpDn},
                                                             {"NumIncCtrlPageUpDn", txtNumIncCtrlPageUpDn}};
    for (const auto& [name, box] : stepWrites) {
        // Written after NumMax, since the control's SetStep rewrites each step using the settings
        // it holds by then.
        SetPropertyByName(SelectedControl(0), name, NumberTextToValue(ToBytes(box->text()), steps, false, locale));
    }
}

void propertyValtrix::buttonAbout_Click()
{
    ShowValtrixAbout();
}

} // namespace zelt
