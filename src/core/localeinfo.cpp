/*
 * Keeps the decimal separator, negative sign and short-date order in process-wide variables
 * without locking. The first two hold their defaults until loaded or set; the date order is read
 * on first request and then kept. Both setters check their input and replace what does not fit.
 */
#include "core/localeinfo.h"

#include <langinfo.h>
#include <locale.h>

namespace zelt {

std::string LocaleDecimalSeparator = ".";
std::string LocaleNegativeSign = "-";

std::string ReadThreadLocaleInfo(int infoType)
{
    return ReadLocaleInfo(std::string(), infoType);
}

void SetLocaleSeparators(const std::string& decimalSeparator, const std::string& negativeSign)
{
    // Size counts bytes: a UTF-8 minus sign U+2212 takes three, so "-" is used instead.
    LocaleDecimalSeparator = decimalSeparator.size() == 1 ? decimalSeparator : ".";
    LocaleNegativeSign = negativeSign.size() == 1 ? negativeSign : "-";
}

void LoadLocaleSeparators()
{
    SetLocaleSeparators(ReadThreadLocaleInfo(kLocaleDecimalSeparator), ReadThreadLocaleInfo(kLocaleNegativeSign));
}

namespace {
std::string dateOrder;

bool IsDateOrder(const std::string& order) { return order == "DMY" || order == "MDY" || order == "YMD"; }
} // namespace

std::string ReadLocaleDateOrder(const std::string& localeName)
{
    const std::string fallback = "MDY";
    locale_t loc = newlocale(LC_TIME_MASK, localeName.c_str(), nullptr);
    if (loc == nullptr) return fallback;
    // The conversions of the short date format in their order: %d or %e for
    // the day, %m (or a month name) for the month, %y or %Y for the year.
    std::string order;
    // Copied before the locale is freed, since the returned text may not outlive it.
    const std::string format = nl_langinfo_l(D_FMT, loc);
    freelocale(loc);
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t c = i + 1;
        while (c < format.size() && (format[c] == 'E' || format[c] == 'O' || format[c] == '-' || format[c] == '0')) ++c;
        if (c >= format.size()) break;
        char part = 0;
        switch (format[c]) {
        case 'd': case 'e': part = 'D'; break;
        case 'm': case 'b': case 'B': case 'h': part = 'M'; break;
        case 'y': case 'Y': part = 'Y'; break;
        case 'F': order += "YMD"; break;
        case 'D': order += "MDY"; break;
        default: break;
        }
        // "%d.%m.%Y" gives "DMY"; a part seen again keeps its first place.
        if (part != 0 && order.find(part) == std::string::npos) order += part;
        // Resuming after the conversion letter keeps "%%d" from being read as a day.
        i = c;
    }
    return IsDateOrder(order) ? order : fallback;
}

std::string LocaleDateOrder()
{
    if (dateOrder.empty()) dateOrder = ReadLocaleDateOrder(std::string());
    return dateOrder;
}

// Any other order empties the stored one, so the next LocaleDateOrder reads the locale.
void SetLocaleDateOrder(const std::string& order) { dateOrder = IsDateOrder(order) ? order : std::string(); }

} // namespace zelt
