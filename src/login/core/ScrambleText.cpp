#include "ScrambleText.h"

#include <QList>

namespace zz {

namespace {

constexpr char32_t kOddShift = 7;
constexpr char32_t kEvenShift = 3;

// Unicode scalar values without the surrogate block, numbered densely, so
// that a shift wraps around inside the valid range and back.
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateCount = 0x800;
constexpr char32_t kScalarCount = 0x110000 - kSurrogateCount;

char32_t toIndex(char32_t c)
{
    return c < kSurrogateFirst ? c : c - kSurrogateCount;
}

char32_t fromIndex(char32_t i)
{
    return i < kSurrogateFirst ? i : i + kSurrogateCount;
}

} // namespace

QString ScrambleText(const QString& text, int mode)
{
    const QList<uint> codePoints = text.toUcs4();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        char32_t c = codePoints.at(i);
        if (c >= kSurrogateFirst && c < kSurrogateFirst + kSurrogateCount)
            c = 0xFFFD;                                               // a lone surrogate is not a character
        const char32_t shift = (i % 2 == 0) ? kOddShift : kEvenShift; // position i + 1
        const char32_t index = toIndex(c);
        const char32_t moved = mode == kScramble ? (index + shift) % kScalarCount
                                                 : (index + kScalarCount - shift) % kScalarCount;
        const char32_t out = fromIndex(moved);
        result.append(QString::fromUcs4(&out, 1));
    }
    return result;
}

} // namespace zz
