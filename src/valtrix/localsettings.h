// The library-wide state every Valtrix box shares: the decimal separator and
// negative sign of the system locale, and the version comment the About box
// shows.
#pragma once

#include "valtrix/numbertypes.h"
#include "valtrix/valtrixexport.h"

#include <string>

namespace zelt {

// The library's LocaleDecimalSeparator and LocaleNegativeSign as they stand.
VALTRIX_EXPORT const LocaleStrings& ValtrixLocale();

// Reads both strings again from the system locale (a box being initialised or loaded).
void RefreshValtrixLocale();

// The system locale's text for an information type (14 decimal separator, 81
// negative sign). This system has no locale apart from the user's, so it is
// the locale of the process environment.
VALTRIX_EXPORT std::string ReadSystemLocaleInfo(int infoType);

// Replaces the system lookup, for tests (nullptr puts it back).
using LocaleInfoReader = std::string (*)(int infoType);
VALTRIX_EXPORT void SetSystemLocaleReader(LocaleInfoReader reader);

// The version comment shown on the About box's part-number line.
VALTRIX_EXPORT std::string& AboutCommentText();

} // namespace zelt
