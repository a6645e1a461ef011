// The screen object: size, active form, cursors.
#include "platform/widgets/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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
    if (sizeOverride_.isValid())
        return {QRect(QPoint(0, 0), sizeOverride_)};
    QList<QRect> rects;
    for (const QScreen *s : QGuiApplication::screens())
        rects << s->geometry();
    return rects;
}

namespace {

// Squared distance between two rectangles, 0 when they touch or overlap; pixels.
qint64 Distance2(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max<qint64>({0, qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max<qint64>({0, qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRect TScreen::BringOnScreen(const QRect &window) const
{
    const QList<QRect> monitors = Monitors();
    if (monitors.isEmpty())
        return window;
    for (const QRect &m : monitors)
        if (m.intersects(window))
            return window;
    QRect nearest = monitors.constFirst();
    for (const QRect &m : monitors)
        if (Distance2(m, window) < Distance2(nearest, window))
            nearest = m;
    // As much of the window as the monitor holds, its top-left corner first.
    QRect r = window;
    r.moveLeft(std::max(nearest.left(), std::min(window.left(), nearest.right() + 1 - window.width())));
    r.moveTop(std::max(nearest.top(), std::min(window.top(), nearest.bottom() + 1 - window.height())));
    return r;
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
    if (cursor_ != crDefault && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    cursor_ = id;
    if (id != crDefault && qGuiApp)
        QGuiApplication::setOverrideCursor(CursorShape(id));
}
