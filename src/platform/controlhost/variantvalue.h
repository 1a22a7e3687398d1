// Conversions of a hosted control's property values, as a late-bound call
// converts its arguments: numbers of any width, Booleans and number texts
// ("  -12 ", "7.5") convert to the target type when they fit; anything else
// fails and leaves the target alone. Number texts use "." and "-" and no
// locale; a fraction becomes a whole number by rounding half to even.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zelt {

inline bool ParseNumberText(const QString& text, double& value)
{
    const std::string bytes = text.trimmed().toStdString();
    std::string_view s = bytes;
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Digits with at most one point; from_chars rejects the rest.
    size_t digits = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c != '.') return false;
    }
    if (digits == 0) return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

inline bool VariantToDouble(const QVariant& v, double& out)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool() ? -1 : 0; // a true flag is -1, as in the controls' own language
        return true;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return false;
        out = d;
        return true;
    }
    case QMetaType::QString:
        return ParseNumberText(v.toString(), out);
    default:
        return false;
    }
}

// A whole number of the target's width: rounded half to even, refused when out of range.
template <typename Int>
bool VariantToInteger(const QVariant& v, Int& out)
{
    double d = 0;
    if (!VariantToDouble(v, d)) return false;
    d = std::nearbyint(d);
    if (d < static_cast<double>(std::numeric_limits<Int>::min()) ||
        d > static_cast<double>(std::numeric_limits<Int>::max())) {
        return false;
    }
    out = static_cast<Int>(d);
    return true;
}

inline bool VariantToBool(const QVariant& v, bool& out)
{
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        const bool isTrue = s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        if (isTrue || s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            out = isTrue;
            return true;
        }
    }
    double d = 0;
    if (!VariantToDouble(v, d)) return false;
    out = d != 0;
    return true;
}

inline bool VariantToString(const QVariant& v, QString& out)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        out = v.toString();
        return true;
    case QMetaType::Bool:
        out = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    default: {
        double d = 0;
        if (!VariantToDouble(v, d)) return false;
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        if (ec != std::errc()) return false;
        out = QString::fromLatin1(buffer, static_cast<int>(end - buffer));
        return true;
    }
    }
}

inline bool VariantToFont(const QVariant& v, QFont& out)
{
    if (v.typeId() != QMetaType::QFont) return false;
    out = v.value<QFont>();
    return true;
}

inline bool VariantToPixmap(const QVariant& v, QPixmap& out)
{
    if (v.typeId() != QMetaType::QPixmap) return false;
    out = v.value<QPixmap>();
    return true;
}

// Whether two values are the same for a property bag's default test.
inline bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::QPixmap && b.typeId() == QMetaType::QPixmap) {
        const QPixmap pa = a.value<QPixmap>();
        const QPixmap pb = b.value<QPixmap>();
        return (pa.isNull() && pb.isNull()) || pa.cacheKey() == pb.cacheKey();
    }
    return a == b;
}

} // namespace zelt
