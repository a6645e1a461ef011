#pragma once
// The vertical metrics a font declares in its hhea, OS/2 and head tables,
// read in one place for every window and sheet that shows them.
#include <QByteArray>

// In font units. A table too short to hold its fields counts as missing:
// its flag stays false and its values 0.
struct TVerticalMetrics
{
    int unitsPerEm = 0;
    bool hheaKnown = false;
    int hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0;
    bool os2Known = false;
    int typoAscender = 0, typoDescender = 0, typoLineGap = 0;
    int winAscent = 0, winDescent = 0;
    bool xHeightKnown = false; // OS/2 version 2 or later
    int xHeight = 0, capHeight = 0;
    bool boundsKnown = false;  // from the head table
    int yMin = 0, yMax = 0;
    // The glyphs reach above the win ascent or below the win descent: what
    // lies beyond may be cut off by programs that clip to them.
    bool ClippingRisk() const { return os2Known && boundsKnown && (yMax > winAscent || -yMin > winDescent); }
    bool operator==(const TVerticalMetrics &) const = default;
};

// The metrics from the bytes of the three tables (empty when the font has
// none) and the em size the font declares.
TVerticalMetrics ReadVerticalMetrics(int unitsPerEm, const QByteArray &hhea, const QByteArray &os2,
                                     const QByteArray &head);
