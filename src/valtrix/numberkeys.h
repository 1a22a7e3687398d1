// The key filter of a Valtrix box: whether one typed character may enter the
// box, and in which form.
#pragma once

#include "valtrix/numbertypes.h"

#include <cstdint>
#include <string_view>

namespace zelt {

// What the filter reads of the box: its text, the caret (0-based) and the
// number of selected characters after it.
struct TextBoxView {
    std::string_view Text;
    int SelStart = 0;
    int SelLength = 0;
};

// The character code to insert for the typed code: the code itself, a letter
// in the case the kind wants, the separator that a typed blank stands for in
// an address, or 0 to drop the key. Enter, Backspace and Tab always pass; other
// control codes (the clipboard shortcuts among them) are dropped unless an
// ASCII box's range takes them. Codes are Latin-1.
int16_t FilterNumberKey(const TextBoxView& box, int16_t keyCode, const NumberSettings& settings,
                        const LocaleStrings& locale);

// Latin-1 letters in upper or lower case; every other code as it is.
int ToUpperCode(int code);
int ToLowerCode(int code);

} // namespace zelt
