/*
 * Holds the shared number separators, "." and "-" until LoadLocaleSeparators replaces them with
 * those of the user's locale.
 */
#include "comm/localeinfo.h"

namespace zelt {

std::string LocaleDecimalSeparator = ".";
std::string LocaleNegativeSign = "-";

std::string ReadThreadLocaleInfo(int infoType)
{
    return ReadLocaleInfo(std::string(), infoType);
}

void SetLocaleSeparators(const std::string& decimalSeparator, const std::string& negativeSign)
{
    // Anything but exactly one byte, empty text included, gives the default.
    LocaleDecimalSeparator = decimalSeparator.size() == 1 ? decimalSeparator : ".";
    LocaleNegativeSign = negativeSign.size() == 1 ? negativeSign : "-";
}

void LoadLocaleSeparators()
{
    SetLocaleSeparators(ReadThreadLocaleInfo(kLocaleDecimalSeparator), ReadThreadLocaleInfo(kLocaleNegativeSign));
}

} // namespace zelt
