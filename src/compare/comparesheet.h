#pragma once

// The printed comparison: a heading naming every file, then one block per
// font (its label, then the text in the font at the size chosen).

#include "compare/comparefonts.h"

class TQvReport;

// Lays the comparison out on the report from its current position; the
// caller has begun the run.
void PrintCompareSheet(TQvReport &report, const QList<TCompareFont> &fonts, const QString &text, int points);

// The difference table of two fonts on the report: one line per row.
void PrintDifferenceTable(TQvReport &report, const TCompareFont &first, const TCompareFont &second);
