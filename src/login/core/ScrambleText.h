#pragma once

#include <QString>

namespace zz {

// The reversible scrambler of the texts that a peer must read back (the
// connection file's password, the SMS gateway password). Mode 1 scrambles,
// any other mode unscrambles. Each character moves by an amount that depends
// on whether its 1-based position is odd or even; the text keeps its length
// in characters, and every character (any Unicode code point) comes back.
QString ScrambleText(const QString& text, int mode);

inline constexpr int kScramble = 1;
inline constexpr int kUnscramble = 2;

} // namespace zz
