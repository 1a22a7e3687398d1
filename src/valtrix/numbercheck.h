// Keeping a Valtrix box's text valid: the check after every change, the
// formatting when the box is left, and the step keys.
#pragma once

#include "valtrix/numbertypes.h"

#include <string>
#include <string_view>

namespace zelt {

// The valid leading part of the text for the box's kind (no range test); the
// kind's fallback (NumMin in its form) when no part is valid; "" stays "".
std::string CheckNumberText(std::string_view text, const NumberSettings& settings, const LocaleStrings& locale);

// The text's value brought into the kind's range and written in its form.
std::string FormatNumberText(std::string_view text, const NumberSettings& settings, const LocaleStrings& locale);

// value + step within NumMin..NumMax: a step of 1 or more stops at a limit and
// wraps to the other limit from there; a smaller step wraps at once.
double AddNumberStep(double value, double step, const NumberSettings& settings);

// The text's value plus the step, written in the kind's form.
std::string StepNumberText(std::string_view text, const NumberSettings& settings, double step,
                           const LocaleStrings& locale);

} // namespace zelt
