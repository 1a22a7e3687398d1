/*
 * Builds the page's eight labelled boxes from one table of twip positions and carries their text
 * to and from the first selected control. The table ties a property name to the member that holds
 * its box, and BoxOf finds the box by that name. Reading and applying both walk kPageOrder and use
 * the box found at once, so a name added there needs a row in kPlaces too.
 */
#include "fitwell/pagefitwell.h"

#include "fitwell/controlfitwell.h"
#include "fitwell/fitwellserver.h"
#include "platform/controlhost/propertyaccess.h"

#include <charconv>
#include <cstring>

namespace zelt {

namespace {

// Both operations walk the properties in this order.
constexpr const char* kPageOrder[] = {
    "MinTrackWidth", "MinTrackHeight", "MaxTrackWidth", "MaxTrackHeight",
    "MaximizedLeft", "MaximizedTop",   "MaximizedHeight", "MaximizedWidth",
};

// Where each box stands, in twips, in focus order.
struct BoxPlace {
    const char* property;
    // A pointer to member, so the constructor can fill the public box fields from the table and
    // BoxOf can read them back.
    QLineEdit* pageFitwell::*box;
    int left;
    int labelTop;
    int boxTop;
    const char* tooltip;
};

constexpr BoxPlace kPlaces[] = {
    {"MaximizedTop", &pageFitwell::txtMaximizedTop, 105, 105, 315, "The Top position of the maximized form"},
    {"MaximizedLeft", &pageFitwell::txtMaximizedLeft, 105, 630, 840, "The Left position of the maximized form"},
    {"MaximizedWidth", &pageFitwell::txtMaximizedWidth, 105, 1155, 1365, "The Width of the maximized form"},
    {"MaximizedHeight", &pageFitwell::txtMaximizedHeight, 105, 1680, 1890, "The Height of the maximized form"},
    {"MinTrackWidth", &pageFitwell::txtMinTrackWidth, 2310, 105, 315, "The Minimum Width of the normal form"},
    {"MinTrackHeight", &pageFitwell::txtMinTrackHeight, 2310, 630, 840, "The Minimum Height of the normal form"},
    {"MaxTrackWidth", &pageFitwell::txtMaxTrackWidth, 2310, 1155, 1365, "The Maximum Width of the normal form"},
    {"MaxTrackHeight", &pageFitwell::txtMaxTrackHeight, 2310, 1680, 1890, "The Maximum Height of the normal form"},
};

QString DecimalText(int value)
{
    // Sixteen characters are enough for the longest int, -2147483648, which takes eleven. to_chars
    // writes no terminator, so the length comes from the end pointer.
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer)) : QString();
}

} // namespace

pageFitwell::pageFitwell(QWidget* parent) : PropertyPage(parent), alive_(FitwellServer())
{
    setObjectName(QStringLiteral("pageFitwell"));
    Caption = QStringLiteral("Fitwell");
    const ScreenTwips screen = ScreenTwipsOf(this);
    // At 15 twips per pixel the page's 4515 by 2385 twips become 301 by 159 pixels.
    auto px = [&](int twips) { return TwipsToPixels(twips, screen.TwipsPerPixelX); };
    auto py = [&](int twips) { return TwipsToPixels(twips, screen.TwipsPerPixelY); };
    setFixedSize(px(4515), py(2385));

    QFont boxFont(QStringLiteral("MS Sans Serif"));
    boxFont.setPointSizeF(8.25);
    boxFont.setBold(true);
    QWidget* previous = nullptr;
    for (const BoxPlace& place : kPlaces) {
        auto* label = new QLabel(QString::fromLatin1(place.property) + QLatin1Char(':'), this);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(place.property));
        label->setGeometry(px(place.left), py(place.labelTop), px(1995), py(240));
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txt") + QLatin1String(place.property));
        box->setGeometry(px(place.left), py(place.boxTop), px(2000), py(285));
        box->setFont(boxFont);
        box->setToolTip(QLatin1String(place.tooltip));
        label->setBuddy(box);
        // textChanged also fires for setText, so filling a box with a different text from
        // PropertyPage_SelectionChanged calls SetChanged(true) as well.
        connect(box, &QLineEdit::textChanged, this, [this] { SetChanged(true); });
        if (previous != nullptr) setTabOrder(previous, box);
        previous = box;
        this->*place.box = box;
    }
}

// Names are compared by content, so a caller's own copy of a name finds its box too.
QLineEdit* pageFitwell::BoxOf(const char* property) const
{
    for (const BoxPlace& place : kPlaces)
        if (std::strcmp(place.property, property) == 0) return this->*place.box;
    return nullptr;
}

void pageFitwell::PropertyPage_SelectionChanged()
{
    for (const char* property : kPageOrder) {
        QVariant value;
        int number = 0;
        // A property that cannot be read, or whose value is no integer, leaves its box with the
        // text it had.
        if (GetPropertyByName(SelectedControl(0), property, value) && VariantToInteger(value, number)) {
            BoxOf(property)->setText(DecimalText(number));
        }
    }
}

// The order counts here: minimums go before maximums, so a new minimum meets the maximum stored
// before this apply, and the new maximum then meets the minimum just stored.
void pageFitwell::PropertyPage_ApplyChanges()
{
    // Each text goes to the control as it stands; a text that does not
    // convert is skipped and the rest still go.
    for (const char* property : kPageOrder) SetPropertyByName(SelectedControl(0), property, BoxOf(property)->text());
}

} // namespace zelt
