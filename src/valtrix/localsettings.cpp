/*
 * Holds the library's shared state in function-local statics, built at first use, so that it is
 * ready even for a caller that runs during program start.
 */
#include "valtrix/localsettings.h"

#include "core/corehelpers.h"

namespace zelt {

namespace {

LocaleStrings& Locale()
{
    static LocaleStrings locale;
    return locale;
}

LocaleInfoReader& Reader()
{
    static LocaleInfoReader reader = nullptr;
    return reader;
}

} // namespace

const LocaleStrings& ValtrixLocale()
{
    return Locale();
}

std::string ReadSystemLocaleInfo(int infoType)
{
    if (Reader() != nullptr) return Reader()(infoType);
    return valtrix::ReadLocaleInfo(std::string(), infoType);
}

void SetSystemLocaleReader(LocaleInfoReader reader)
{
    Reader() = reader;
}

// A newly set reader changes nothing in the held strings until this runs again.
void RefreshValtrixLocale()
{
    Locale().LocaleDecimalSeparator = ReadSystemLocaleInfo(valtrix::kLocaleDecimalSeparator);
    Locale().LocaleNegativeSign = ReadSystemLocaleInfo(valtrix::kLocaleNegativeSign);
}

std::string& AboutCommentText()
{
    static std::string text;
    return text;
}

} // namespace zelt
