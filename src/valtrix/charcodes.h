// Character codes as the number engine compares them (Latin-1 bytes).
#pragma once

#include <string_view>

namespace zelt {

// The first character of a locale string as a code; -1 when it is empty.
inline int FirstCode(std::string_view text)
{
    return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
}

inline bool IsDigitCode(int c)
{
    return c >= '0' && c <= '9';
}

inline bool IsHexDigitCode(int c)
{
    return IsDigitCode(c) || (c >= 'A' && c <= 'F');
}

} // namespace zelt
