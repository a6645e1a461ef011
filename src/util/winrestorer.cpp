// Window placement persistence: windows saved and restored by class.
#include "util/winrestorer.h"

#include "platform/system/application.h"
#include "platform/system/paths.h"
#include "platform/widgets/screen.h"
#include "util/inifile.h"

#include <QFileInfo>
#include <QWidget>

namespace {

const QString DisplaySection = QStringLiteral("display");

QString SectionOf(const QWidget *window)
{
    return QString::fromLatin1(window->metaObject()->className());
}

// 0 normal, 1 minimised, 2 maximised.
std::int32_t StateOf(const QWidget *window)
{
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

void SetState(QWidget *window, std::int32_t state)
{
    Qt::WindowStates s = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == 1)
        s |= Qt::WindowMinimized;
    else if (state == 2)
        s |= Qt::WindowMaximized;
    window->setWindowState(s);
}

// A window's placement: the position of its outer top-left corner (frame
// included) and the size of the window without the frame. The frame is known
// only once the window manager has taken the window, so an outer size saved
// from a shown window and applied to one not yet shown would grow the window
// by its frame at every start; positions of windows already include it.
QRect Placement(const QWidget *window)
{
    return QRect(window->pos(), window->size());
}

// The window's frame goes to the position when the window is not yet made
// (the main window is restored before it is): the window system then puts
// its frame there once the window manager has framed it.
void SetPlacement(QWidget *window, const QRect &r)
{
    window->move(r.topLeft());
    window->resize(r.size());
}

} // namespace

TWinRestorer::TWinRestorer(const QString &fileName)
    : FileName_(fileName.isEmpty() ? DefaultFileName() : fileName)
{
}

QString TWinRestorer::DefaultFileName()
{
    // The executable's name with its extension replaced by ".INI"; beside the
    // executable when that directory is writable, else with the settings.
    QString name = QFileInfo(Application().ExeName()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return SettingsDir() + name + QStringLiteral(".INI");
}

void TWinRestorer::SaveWin(QWidget *window)
{
    if (!window || Tag(window) != 0)
        return;
    TIniFile ini(FileName_);
    ini.WriteInteger(DisplaySection, QStringLiteral("resx"), Screen().Width());
    const QString section = SectionOf(window);
    const QRect r = Placement(window);
    ini.WriteInteger(section, QStringLiteral("Width"), r.width());
    ini.WriteInteger(section, QStringLiteral("Height"), r.height());
    ini.WriteInteger(section, QStringLiteral("Top"), r.y());
    ini.WriteInteger(section, QStringLiteral("Left"), r.x());
    ini.WriteInteger(section, QStringLiteral("WindowState"), StateOf(window));
    ini.UpdateFile();
}

void TWinRestorer::RestoreWin(QWidget *window)
{
    if (!window || Tag(window) != 0)
        return;
    TIniFile ini(FileName_);
    const int screenW = Screen().Width();
    const int screenH = Screen().Height();
    if (ini.ReadInteger(DisplaySection, QStringLiteral("resx"), 0) != screenW) {
        // Another screen: centre the window, cascading from one to the next.
        SetState(window, 0);
        const QSize outer = window->frameGeometry().size(); // frame included when known
        window->move((screenW - outer.width()) / 2 + OffsetX_, (screenH - outer.height()) / 2 + OffsetY_);
        OffsetX_ = screenW != 0 ? (screenW / 50 + OffsetX_) % screenW : 0;
        OffsetY_ = screenH != 0 ? (screenH / 50 + OffsetY_) % screenH : 0;
        return;
    }
    const QString section = SectionOf(window);
    const std::int32_t state = ini.ReadInteger(section, QStringLiteral("WindowState"), 0);
    if (state >= 0 && state <= 2)
        SetState(window, state);
    const QRect r = Placement(window);
    const std::int32_t width = ini.ReadInteger(section, QStringLiteral("Width"), r.width());
    const std::int32_t height = ini.ReadInteger(section, QStringLiteral("Height"), r.height());
    const std::int32_t top = ini.ReadInteger(section, QStringLiteral("Top"), r.y());
    const std::int32_t left = ini.ReadInteger(section, QStringLiteral("Left"), r.x());
    // A new geometry may take a window out of its maximised state; keep the state just set.
    const Qt::WindowStates keep = window->windowState();
    // The window comes back within a monitor's work area (the nearest, when
    // the one it was on is gone), never smaller than it may be nor larger
    // than the screen, whatever the file says.
    SetPlacement(window, Screen().BringOnScreen({left, top, width, height}, window->minimumSize()));
    if (window->windowState() != keep)
        window->setWindowState(keep);
}

void TWinRestorer::RestoreAllWindows()
{
    OffsetX_ = 0;
    OffsetY_ = 0;
    for (QWidget *w : Application().Forms())
        RestoreWin(w);
}

void TWinRestorer::SaveAllWindows()
{
    for (QWidget *w : Application().Forms())
        SaveWin(w);
}
