// The screen object: size, active form, cursors.
#include "platform/widgets/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

// Answers questions about screen size, monitors, active window and cursors for the one shared
// object, created at the first call. Width, Height, Monitors and ActiveForm look at their
// overrides first and ask Qt only when none is set. BringOnScreen takes its rectangles from
// Monitors, picks one by Overlap or, failing that, by Distance2, and fits the window into it with
// Within. SetCursor draws on the cursor list through CursorShape and keeps the current number in
// step with Qt's override cursor.
TScreen &TScreen::instance()
{
    static TScreen screen;
    return screen;
}

int TScreen::Width() const
{
    if (sizeOverride_.isValid())
        return sizeOverride_.width();
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const
{
    if (sizeOverride_.isValid())
        return sizeOverride_.height();
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

QList<QRect> TScreen::Monitors() const
{
    if (!monitorsOverride_.isEmpty())
        return monitorsOverride_;
    // A fixed size without fixed monitors stands for a single monitor of that size, so both
    // overrides give a consistent desktop.
    if (sizeOverride_.isValid())
        return {QRect(QPoint(0, 0), sizeOverride_)};
    QList<QRect> rects;
    // The work areas: panels and docks are no place for a window.
    for (const QScreen *s : QGuiApplication::screens())
        rects << s->availableGeometry();
    return rects;
}

namespace {

// A rectangle in 64-bit pixels, so that any stored value is safe to add.
struct Span
{
    qint64 left, top, right, bottom; // right and bottom exclusive
};

qint64 Overlap(const Span &a, const QRect &m)
{
    const qint64 w = std::min<qint64>(a.right, qint64(m.left()) + m.width()) - std::max<qint64>(a.left, m.left());
    const qint64 h = std::min<qint64>(a.bottom, qint64(m.top()) + m.height()) - std::max<qint64>(a.top, m.top());
    // With both sides at most 2^31 the product is at most 2^62 and fits; a longer side saturates
    // instead of overflowing.
    return w > 0 && h > 0 ? (w > (qint64(1) << 31) || h > (qint64(1) << 31) ? std::numeric_limits<qint64>::max() : w * h) : 0;
}

// Squared distance (saturated) between the two, 0 when they touch or overlap.
long double Distance2(const Span &a, const QRect &m)
{
    // A gap is negative where the two overlap along the axis, and 0 then wins. A span ending at
    // 100 and a monitor starting at 150 give dx = 50.
    const long double dx = std::max<long double>({0, (long double)m.left() - a.right, (long double)a.left - (qint64(m.left()) + m.width())});
    const long double dy = std::max<long double>({0, (long double)m.top() - a.bottom, (long double)a.top - (qint64(m.top()) + m.height())});
    return dx * dx + dy * dy;
}

qint64 Within(qint64 v, qint64 lo, qint64 hi)
{
    // The lower bound is applied last, so it wins when hi is below lo.
    return std::max(lo, std::min(v, hi));
}

} // namespace

QRect TScreen::BringOnScreen(const TStoredPlacement &stored, const QSize &minimum) const
{
    // A default QSize is -1 by -1, so the minimum is raised to at least one pixel.
    const qint64 minW = std::max(1, minimum.width()), minH = std::max(1, minimum.height());
    // Sizes out of reason count as the smallest the window may have.
    const qint64 w0 = stored.width >= minW ? std::min<qint64>(stored.width, qint64(1) << 30) : minW;
    const qint64 h0 = stored.height >= minH ? std::min<qint64>(stored.height, qint64(1) << 30) : minH;
    // Limiting the position to 2^40 either way keeps the sums with the sizes below far from 64-bit
    // overflow.
    const qint64 x0 = Within(stored.left, -(qint64(1) << 40), qint64(1) << 40);
    const qint64 y0 = Within(stored.top, -(qint64(1) << 40), qint64(1) << 40);
    const QList<QRect> monitors = Monitors();
    if (monitors.isEmpty())
        return QRect(int(Within(x0, -(1 << 29), 1 << 29)), int(Within(y0, -(1 << 29), 1 << 29)),
                     int(std::min<qint64>(w0, 1 << 29)), int(std::min<qint64>(h0, 1 << 29)));
    const Span span{x0, y0, x0 + w0, y0 + h0};
    QRect target = monitors.constFirst();
    qint64 most = 0;
    // Only a strictly larger overlap replaces the choice, so the earlier monitor wins a tie.
    for (const QRect &m : monitors)
        if (const qint64 o = Overlap(span, m); o > most) {
            most = o;
            target = m;
        }
    // Nothing is covered, so the nearest monitor is taken, again the earlier one on a tie.
    if (most == 0)
        for (const QRect &m : monitors)
            if (Distance2(span, m) < Distance2(span, target))
                target = m;
    // The minimum is applied last, so a window may exceed a work area that is smaller than its
    // minimum.
    const qint64 w = std::max<qint64>(minW, std::min<qint64>(w0, target.width()));
    const qint64 h = std::max<qint64>(minH, std::min<qint64>(h0, target.height()));
    // Wholly within the work area, its top-left corner first when it is larger.
    const qint64 x = Within(x0, target.left(), std::max<qint64>(target.left(), qint64(target.left()) + target.width() - w));
    // For a work area from 0 to 1040 and a height of 400, a stored top of 900 becomes 640. With a
    // height of 1200 the upper limit would be -160; it is raised to 0, so the top edge stays
    // visible.
    const qint64 y = Within(y0, target.top(), std::max<qint64>(target.top(), qint64(target.top()) + target.height() - h));
    return QRect(int(x), int(y), int(std::min<qint64>(w, 1 << 29)), int(std::min<qint64>(h, 1 << 29)));
}

QWidget *TScreen::ActiveForm() const
{
    if (useActiveOverride_)
        return activeOverride_;
    return QApplication::activeWindow();
}

QCursor TScreen::CursorShape(int id) const
{
    if (id == crHourGlass)
        return QCursor(Qt::WaitCursor);
    return cursors_.value(id, QCursor(Qt::ArrowCursor));
}

void TScreen::SetCursor(int id)
{
    if (id == cursor_)
        return;
    // Qt stacks override cursors, so the previous one is popped before another is pushed.
    if (cursor_ != crDefault && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    cursor_ = id;
    if (id != crDefault && qGuiApp)
        QGuiApplication::setOverrideCursor(CursorShape(id));
}
