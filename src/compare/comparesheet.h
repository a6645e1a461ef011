#pragma once

// The printed comparison: a heading naming every file, then one block per
// font (its label, then the text at the size chosen, drawn as the window
// draws it: from the font's own file, with the window's features, instance
// and language).

#include "compare/comparefonts.h"

class TQvReport;
class TShapedBlockDrawer;

// Lays the comparison out on the report from its current position; the
// caller has begun the run. The drawer gives each font's face and the
// window's choices.
void PrintCompareSheet(TQvReport &report, const QList<TCompareFont> &fonts, const TShapedBlockDrawer &drawer,
                       const QString &text, int points);

// The difference table of two fonts on the report: one line per row.
void PrintDifferenceTable(TQvReport &report, const TCompareFont &first, const TCompareFont &second);
