/*
 * Turns text into Latin-1 bytes, one for each UTF-16 unit, and stops at the first unit above 0xFF,
 * so a refused text yields no partial result. The validator of a line box runs the same conversion
 * over the whole text, so the box and the conversion cannot disagree.
 */
#include "shell/linetext.h"

#include "core/corehelpers.h"

#include <QLineEdit>
#include <QValidator>

namespace zelt {

namespace {

class LineCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*position*/) const override
    {
        // An empty text converts to an empty string, which still counts as a result, so the box
        // can be cleared.
        return LineBytes(input) ? Acceptable : Invalid;
    }
};

} // namespace

std::optional<std::string> LineBytes(const QString& text, std::string* refusal)
{
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit <= 0xFF) {
            bytes += static_cast<char>(unit);
            continue;
        }
        if (refusal != nullptr) {
            // The whole character, also when it takes two UTF-16 units.
            const qsizetype length =
                QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            const QString character = text.mid(i, length);
            const auto code = static_cast<int32_t>(character.toUcs4().value(0));
            *refusal = "The character " + character.toStdString() + " (U+" +
                       (code <= 0xFFFF ? ToHex4(code) : ToHex6(code)) + ") has no Latin-1 byte for the serial line.";
        }
        return std::nullopt;
    }
    return bytes;
}

// setValidator() does not take ownership; the box is made the parent so that the validator is
// deleted with it.
void AcceptLineCharactersOnly(QLineEdit* box) { box->setValidator(new LineCharacters(box)); }

} // namespace zelt
