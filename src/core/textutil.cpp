#include "core/textutil.h"

#include "core/appfolders.h"

#include <algorithm>
#include <cmath>

namespace zelt {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string RightAligned(std::string_view text, size_t width)
{
    std::string aligned(width > text.size() ? width - text.size() : 0, ' ');
    aligned += text;
    return aligned;
}

namespace {

// The characters of one screen line of the box: its width at 120 twips a
// character, less the 250 twips of its borders (0 or less for a narrow box).
long long LineCharacters(const TextBoxView& box)
{
    const double width = box.WidthTwips();
    if (!std::isfinite(width)) return 0;
    // Far beyond any screen; keeps the conversion below defined.
    const double clamped = std::clamp(width, -1e12, 1e12);
    return static_cast<long long>(std::nearbyint(clamped - 250)) / 120;
}

// A box without a maximum length is trimmed once it holds this many
// characters.
constexpr size_t kUnlimitedTrimLength = 16777216;

// Removes whole lines' worth of characters from the front of the box when the
// limit is reached: 64 lines of a width rounded down to a multiple of 4
// characters for the limited append, 32 lines for the normalised one.
void TrimBox(TextBoxView& box, size_t incomingLength, bool limited64)
{
    const size_t length = box.TextLength();
    const long maxLength = box.MaxLength();
    bool trim;
    if (maxLength > 0) {
        trim = static_cast<double>(length + incomingLength) >= 0.8 * static_cast<double>(maxLength);
    } else {
        trim = length >= kUnlimitedTrimLength;
    }
    if (!trim) return;
    long long n = LineCharacters(box);
    long long removed;
    if (limited64) {
        n -= n % 4;
        removed = 64 * n;
    } else {
        removed = 32 * n;
    }
    if (n <= 0 || removed <= 0) return;
    box.RemoveFront(static_cast<size_t>(removed));
}

// The start of the shortest end of the text that is too long for the room:
// the first position from which the rest puts at most `room` characters into
// the box. What the rest puts in only shrinks as the start moves on, and each
// byte puts in at least one character.
size_t FittingStart(const TextBoxView& box, std::string_view text, size_t room)
{
    size_t low = text.size() > room ? text.size() - room : 0;
    size_t high = text.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (box.InsertedLength(text.substr(middle)) <= room) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

} // namespace

size_t BoxBound(const TextBoxView& box)
{
    const long maxLength = box.MaxLength();
    if (maxLength > 0) return static_cast<size_t>(maxLength);
    const long long n = LineCharacters(box);
    return kUnlimitedTrimLength + (n > 0 ? static_cast<size_t>(64 * n) : 0);
}

std::string_view MakeRoomAtEnd(TextBoxView& box, std::string_view text)
{
    const size_t bound = BoxBound(box);
    text.remove_prefix(FittingStart(box, text, bound));
    const size_t incoming = box.InsertedLength(text);
    // A cut that ends inside a line break keeps the break whole: once more
    // then, from the break on.
    for (int pass = 0; pass < 2; ++pass) {
        const size_t length = box.TextLength();
        if (length + incoming <= bound) break;
        box.RemoveFront(length + incoming - bound + static_cast<size_t>(pass));
    }
    return text;
}

std::string CleanReplyLine(std::string_view line)
{
    std::string_view t = TrimBlanks(line);
    if (t.ends_with("\r\n")) t.remove_suffix(2);
    if (t.starts_with('>')) t.remove_prefix(1);
    return std::string(t);
}

std::string TextBeforeBar(std::string_view text)
{
    return std::string(text.substr(0, text.find('|')));
}

std::string TrimTrailingNul(std::string_view text)
{
    std::string_view t = TrimBlanks(text);
    if (!t.empty() && t.back() == '\0') t.remove_suffix(1);
    return std::string(t);
}

std::string NormaliseLineEnds(std::string_view text)
{
    std::string noNul;
    noNul.reserve(text.size());
    for (char c : text) {
        if (c != '\0') noNul += c;
    }
    std::string out;
    out.reserve(noNul.size() + noNul.size() / 8);
    for (size_t i = 0; i < noNul.size(); ++i) {
        const char c = noNul[i];
        if (c == '\n') {
            if (i == 0 || noNul[i - 1] != '\r') out += '\r';
            out += '\n';
        } else if (c == '\r') {
            out += '\r';
            if (i + 1 >= noNul.size() || noNul[i + 1] != '\n') out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

std::string GetFolderPath(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ProgramFolder();
    return std::string(path.substr(0, slash));
}

std::string GetFileNamePart(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ChangeFileExtension(std::string_view path, std::string_view extension)
{
    const std::string name = GetFileNamePart(path);
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return name + "." + std::string(extension);
    return name.substr(0, dot + 1) + std::string(extension);
}

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

std::string UpperCaseText(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

bool IsPrintableChar(std::string_view text)
{
    if (text.empty()) return false;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    return (c >= 32 && c <= 126) || c == '\r' || c == '\n';
}

bool IsHexChar(std::string_view text)
{
    if (text.empty()) return false;
    const char c = text[0];
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void TextBoxView::RemoveFront(size_t count)
{
    const std::string current = Text();
    SetText(count >= current.size() ? std::string() : current.substr(count));
}

void TextBoxView::AppendAtEnd(const std::string& text)
{
    SetSelStart(static_cast<long>(TextLength()));
    SetSelText(text);
    SetSelLength(1);
}

size_t TextBoxView::InsertedLength(std::string_view text) const { return text.size(); }

void AppendTextLimited(TextBoxView& box, std::string_view text, bool limit)
{
    if (!limit) {
        box.AppendAtEnd(std::string(text));
        return;
    }
    TrimBox(box, text.size(), true);
    box.AppendAtEnd(std::string(MakeRoomAtEnd(box, text)));
}

void AppendTextNormalised(TextBoxView& box, std::string_view text, bool normalise, bool limit)
{
    const std::string added = normalise ? NormaliseLineEnds(text) : std::string(text);
    if (!limit) {
        box.AppendAtEnd(added);
        return;
    }
    TrimBox(box, text.size(), false);
    box.AppendAtEnd(std::string(MakeRoomAtEnd(box, added)));
}

void CenterForm(const WindowView& parent, WindowView& child)
{
    // Differences are taken to whole twips (halves to even) before the integer
    // halving, which truncates toward zero.
    auto whole = [](double v) -> long long { return std::isfinite(v) ? static_cast<long long>(std::nearbyint(v)) : 0; };
    double left;
    double top;
    if (child.IsMdiChild()) {
        left = static_cast<double>(whole(parent.Width() - child.Width()) / 2);
        top = std::nearbyint(static_cast<double>(whole(parent.Height() - child.Height()) / 2) * 0.75);
    } else {
        left = std::nearbyint(parent.Left() + static_cast<double>(whole(parent.Width() - child.Width()) / 2));
        top = std::nearbyint(parent.Top() + static_cast<double>(whole(parent.Height() - child.Height()) / 2));
    }
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    child.SetLeft(left);
    child.SetTop(top);
}

} // namespace zelt
