#include "support/libraryfonts.h"

#include "support/fonttestdata.h"

#include <QProcess>
#include <QTemporaryDir>

QString LibraryFontsDir()
{
    static QTemporaryDir dir;
    static const QString made = [] {
        const QString python = PythonWithFontTools();
        const QString script = qEnvironmentVariable("ZELVAR_SOURCE_DIR") + QStringLiteral("/tests/support/make_library_fonts.py");
        if (python.isEmpty() || !dir.isValid())
            return QString();
        QProcess p;
        p.start(python, {script, dir.path()});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            qWarning("make_library_fonts.py failed: %s", p.readAllStandardError().constData());
            return QString();
        }
        return dir.path();
    }();
    return made;
}

QString LibraryFont(const QString &name)
{
    const QString dir = LibraryFontsDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}
