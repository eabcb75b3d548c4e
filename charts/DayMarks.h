#pragma once
// The mark letters of a day bar array, derived from the service's signal
// letters and the bars themselves. Also used by the trading performance
// view, so they work on a plain array.

#include "charts/DayBar.h"

namespace vxap {

// Rewrites markCode (and breakLevel for U and D) of every bar, oldest first.
void ComputeMarks(DayBar* bars, int count, bool simplifiedEdition);

// Decides between the normal and the strong glyph of the s or b mark of bar
// i and records the strong case in markFlags (strong code 'p' or 'a').
// Returns the strong code, or 0 for a normal glyph or another mark.
char StrongAuxiliaryMark(DayBar* bars, int count, int i);

} // namespace vxap
