// Texts between the widgets (QString) and the number engine (Latin-1 bytes).
#pragma once

#include <QString>

#include <string>

namespace zelt {

// Stands for a character the engine's bytes cannot hold; no number kind takes it.
inline constexpr char16_t kSubstituteChar = 26;

inline std::string ToBytes(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) out += static_cast<char>(c.unicode() <= 0xFF ? c.unicode() : kSubstituteChar);
    return out;
}

inline QString FromBytes(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace zelt
