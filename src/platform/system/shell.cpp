// Starting the file browser and opening links, never through a shell.
#include "platform/system/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {
// Holds the replacement launcher, empty until SetFileBrowserLauncher fills it; StartFileBrowser
// tests it on each call, so a change takes effect from the next call.
TLauncher &fileBrowserLauncher()
{
    static TLauncher l;
    return l;
}
TLauncher &urlOpener()
{
    static TLauncher l;
    return l;
}
} // namespace

bool StartFileBrowser(const QString &dir)
{
    if (fileBrowserLauncher())
        return fileBrowserLauncher()(dir);
    // True says only that xdg-open was started, not that it managed to show dir.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {dir});
}

bool ShellOpenURL(const QString &url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void SetFileBrowserLauncher(TLauncher launcher)
{
    fileBrowserLauncher() = std::move(launcher);
}

void SetURLOpener(TLauncher opener)
{
    urlOpener() = std::move(opener);
}
