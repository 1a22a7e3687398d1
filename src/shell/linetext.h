// Text that leaves a serial port or goes into a file: one byte a character,
// the character's Latin-1 byte. What has no such byte is refused, never cut or
// replaced.
#pragma once

#include <QString>

#include <optional>
#include <string>

class QLineEdit;

namespace zelt {

// The bytes of a text for a serial line, one a character; nullopt when a
// character has no Latin-1 byte, and `refusal` then names it.
std::optional<std::string> LineBytes(const QString& text, std::string* refusal = nullptr);

// A line box that takes, typed or pasted, only characters with a Latin-1 byte.
void AcceptLineCharactersOnly(QLineEdit* box);

} // namespace zelt
