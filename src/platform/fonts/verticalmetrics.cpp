/*
 * Reads big-endian fields at fixed offsets from three raw font tables. Each table is checked for
 * length on its own, so a missing one leaves the others' values intact.
 */
#include "platform/fonts/verticalmetrics.h"

namespace {

// Does no bounds check: callers test the table's size first. The quint8 casts stop a signed char
// from spreading its sign into the high byte.
quint16 U16(const QByteArray &b, int at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

qint16 S16(const QByteArray &b, int at)
{
    // Bytes FF 38 read as 65336 and become -200.
    return qint16(U16(b, at));
}

} // namespace

TVerticalMetrics ReadVerticalMetrics(int unitsPerEm, const QByteArray &hhea, const QByteArray &os2,
                                     const QByteArray &head)
{
    TVerticalMetrics m;
    m.unitsPerEm = unitsPerEm;
    if (hhea.size() >= 36) {
        m.hheaKnown = true;
        m.hheaAscender = S16(hhea, 4);
        m.hheaDescender = S16(hhea, 6);
        m.hheaLineGap = S16(hhea, 8);
    }
    // 78 bytes hold the fields of version 0; x-height and cap height come
    // with version 2 (96 bytes, of which they end at 90).
    if (os2.size() >= 78) {
        m.os2Known = true;
        m.typoAscender = S16(os2, 68);
        m.typoDescender = S16(os2, 70);
        m.typoLineGap = S16(os2, 72);
        m.winAscent = U16(os2, 74);
        m.winDescent = U16(os2, 76);
        if (U16(os2, 0) >= 2 && os2.size() >= 90) {
            m.xHeightKnown = true;
            m.xHeight = S16(os2, 86);
            m.capHeight = S16(os2, 88);
        }
    }
    if (head.size() >= 54) {
        m.boundsKnown = true;
        m.yMin = S16(head, 38);
        m.yMax = S16(head, 42);
    }
    return m;
}
