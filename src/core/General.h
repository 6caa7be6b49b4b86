#pragma once
// Small text and date routines shared by every program of the suite.
// Free functions without state.

#include "core/Money.h"

#include <QString>

namespace lark {

// Days of `month` (1..12) in `year`, Gregorian: February has 29 days in a year
// divisible by 4 but not by 100, or divisible by 400. A month outside 1..12
// gives 0.
int DaysInMonth(int month, int year);

// The n-th (1-based) token of `text` split at `separator`; empty for n <= 0
// or beyond the last token. An empty separator makes the whole text token 1.
QString TokenAt(const QString& text, const QString& separator, int n);

// Every occurrence of `find` replaced, scanning left to right; a replacement
// is never scanned again. An empty `find` returns the text unchanged.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

// Pads with `pad` at the front (padLeft) or the end up to `length`
// characters; a text at or over the length is returned unchanged, never cut.
QString PadText(const QString& text, QChar pad, int length, bool padLeft);

// Cheque wording of an amount from 0 to 999 999.99 (see AmountInWords.cpp).
// With `currencyWords` the currency name, the cents and " ONLY." are added.
// A "#" marks where a cheque line breaks. A negative amount gives an empty text.
QString AmountInWords(Money amount, bool currencyWords);

// The stored password scrambling pair: character i (0-based) is shifted by
// i plus a fixed offset. Both keep the length; Unscramble(Scramble(t)) == t.
QString ScrambleText(const QString& text);
QString UnscrambleText(const QString& scrambled);

}  // namespace lark
