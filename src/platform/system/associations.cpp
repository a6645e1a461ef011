// The desktop's file associations, as the hyperlink label needs them.
#include "platform/system/associations.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The three replaceable functions are function-local statics, so each is constructed at its first
// use, whichever code comes first. An empty one means that the real lookup or start runs.
TTextLookup &associationLookup()
{
    static TTextLookup l;
    return l;
}
TTextLookup &executableFinder()
{
    static TTextLookup l;
    return l;
}
TProgramStarter &programStarter()
{
    static TProgramStarter s;
    return s;
}

// The default application's desktop file id for a MIME type ("firefox.desktop").
QString defaultDesktopId(const QString &mimeType)
{
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // The caller is blocked while xdg-mime runs: up to 3 seconds for the start and 5 for the
    // result. After a kill, one more second lets the process end before the QProcess is destroyed.
    if (!p.waitForStarted(3000))
        return {};
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // xdg-mime may list several ids separated by ';'; the first is the default.
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return out.section(QLatin1Char(';'), 0, 0).trimmed();
}

// The Exec key of the [Desktop Entry] group of a desktop file.
QString execOfDesktopFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header, such as "[Desktop Action new-window]", switches the flag
            // off, so the Exec key of an action is not taken for the main one.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec")))  {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The prefix test also lets longer keys through, so the whole key is compared. "Exec =
            // viewer %u" gives "viewer %u"; field codes such as %u are left in the result.
            if (eq > 0 && line.left(eq).trimmed() == QLatin1String("Exec"))
                return line.mid(eq + 1).trimmed();
        }
    }
    return {};
}

} // namespace

QString AssociatedOpenCommand(const QString &extension)
{
    // A replacement sees the extension exactly as passed, even when empty, since it is asked
    // before the checks below.
    if (associationLookup())
        return associationLookup()(extension);
    if (extension.isEmpty())
        return {};
    // Extensions are matched without regard to letter case, as on Windows.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("file") + extension.toLower(),
                                                           QMimeDatabase::MatchExtension);
    // Only the made-up name is matched, "file.htm" for ".HTM", so no such file needs to exist. An
    // unknown extension yields Qt's default type, application/octet-stream, which counts as no
    // association.
    if (!type.isValid() || type.isDefault())
        return {};
    const QString id = defaultDesktopId(type.name());
    // The id is appended to the applications directories, so it must be a plain file name at this
    // point.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return {};
    QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (file.isEmpty()) {
        // Desktop file ids map "-" to sub-directories ("kde-foo.desktop" -> kde/foo.desktop).
        QString sub = id;
        // Tried only after the literal id, because a dash may simply belong to the file's name.
        sub.replace(QLatin1Char('-'), QLatin1Char('/'));
        file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, sub);
    }
    return file.isEmpty() ? QString() : execOfDesktopFile(file);
}

QString FindExecutableFile(const QString &file)
{
    if (executableFinder())
        return executableFinder()(file);
    if (file.isEmpty())
        return {};
    // A name with a slash is taken as a path, relative to the current directory if not absolute,
    // and PATH is not searched. The isFile test matters because directories usually carry the
    // execute bit too.
    if (file.contains(QLatin1Char('/'))) {
        const QFileInfo fi(file);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(file);
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (programStarter())
        return programStarter()(program, arguments);
    if (program.isEmpty())
        return false;
    // True means only that the program was started; how it ends is not reported.
    return QProcess::startDetached(program, arguments);
}

void SetAssociationLookup(TTextLookup lookup)
{
    associationLookup() = std::move(lookup);
}

void SetExecutableFinder(TTextLookup finder)
{
    executableFinder() = std::move(finder);
}

void SetProgramStarter(TProgramStarter starter)
{
    programStarter() = std::move(starter);
}
