#include "platform/widgets/screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
