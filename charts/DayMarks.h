#pragma once
// The mark letters of a day bar array, derived from the service's signal
// letters and the bars themselves. Also used by the trading performance
// view, so they work on a plain array.

#include "charts/DayBar.h"

#include <span>

namespace vxap {

// Rewrites markCode (and breakLevel for U and D) of every bar, oldest first.
void ComputeMarks(DayBar* bars, int count, bool simplifiedEdition);

// Decides between the normal and the strong glyph of the s or b mark of bar
// i, marks[k] being the mark of bar k as the drawing pass has it (after its
// conversions), and records the strong case in bar i's markFlags (strong
// code 'p' or 'a'). Returns the strong code, or 0 for a normal glyph or
// another mark.
char StrongAuxiliaryMark(std::span<DayBar> bars, std::span<const char> marks, int i);

} // namespace vxap
