// The command line: --help, --version and a font file or folder to open.
#include "app/cmdline.h"

#include "about/version.h"
#include "platform/system/filenames.h"
#include "platform/system/translation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>

#include <cstdlib>
#include <limits.h>
#include <QFile>
#include <QFileInfo>

namespace {


// Options QApplication reads itself: those followed by a value, and flags.
const QStringList &qtValueOptions()
{
    // Names stand without dashes, as optionName returns them. List only options that take a value:
    // a flag put here would make withoutQtOptions drop the argument after it, such as the font's
    // path.
    static const QStringList names = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("display"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("session"), QStringLiteral("geometry"),
        QStringLiteral("title"), QStringLiteral("name"), QStringLiteral("qmljsdebugger")};
    return names;
}

const QStringList &qtFlagOptions()
{
    static const QStringList names = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};
    return names;
}

// The option name of an argument written -name or --name (and -name=value), else empty.
QString optionName(const QString &argument)
{
    // A plain path, "-" and "--" give an empty name, which is in neither list above.
    // "--platform=xcb" loses two dashes and then everything from the "=", leaving "platform";
    // "-platform" gives the same.
    if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")
        || argument == QLatin1String("--"))
        return {};
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    return eq < 0 ? name : name.left(eq);
}

// The arguments without Qt's own options.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList out;
    // Counts by index because an option may use up the next argument too: "zelvar -style fusion
    // a.ttf" becomes "zelvar a.ttf".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (i > 0 && a == QLatin1String("--")) { // everything after it is a path
            // The "--" is copied along with the rest, so that the parser also takes what follows
            // as paths; after it even "-style" is a file name.
            out.append(arguments.mid(i));
            break;
        }
        // The program name at index 0 gets an empty option name, so it is kept however it is
        // spelled.
        const QString name = i > 0 ? optionName(a) : QString();
        if (qtFlagOptions().contains(name))
            continue;
        if (qtValueOptions().contains(name)) {
            // "-style=fusion" carries its value in the same argument, so nothing more is skipped.
            // When the option comes last, the index just runs past the end and the loop stops.
            if (!a.contains(QLatin1Char('=')))
                ++i; // its value
            continue;
        }
        out.append(a);
    }
    return out;
}

} // namespace

// The first case that applies decides: a parse error, help, version, the library's options, then a
// path to open. With no case met, the action stays Run and the path empty.
TCommandLine ParseCommandLine(const QStringList &arguments, const QString &currentDir)
{
    TCommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        Tr(QStringLiteral("Zelvar: try and preview TrueType and OpenType fonts before installing them.")));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  Tr(QStringLiteral("Show this help and exit.")));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     Tr(QStringLiteral("Show the program's version and exit.")));
    const QCommandLineOption libraryAdd(QStringLiteral("library-add"),
                                        Tr(QStringLiteral("Add a folder to the font library and index it.")),
                                        QStringLiteral("DIR"));
    const QCommandLineOption libraryRemove(QStringLiteral("library-remove"),
                                           Tr(QStringLiteral("Remove a folder from the font library.")),
                                           QStringLiteral("DIR"));
    const QCommandLineOption libraryList(QStringLiteral("library-list"),
                                         Tr(QStringLiteral("Print the font library's folders.")));
    const QCommandLineOption find(QStringLiteral("find"),
                                  Tr(QStringLiteral("Print the library's faces that match the query, one a line: "
                                                    "path, face index, family, style (tab-separated).")),
                                  QStringLiteral("QUERY"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  Tr(QStringLiteral("With --find: print the faces and their facts as a JSON array.")));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(libraryAdd);
    parser.addOption(libraryRemove);
    parser.addOption(libraryList);
    parser.addOption(find);
    parser.addOption(json);
    parser.addPositionalArgument(Tr(QStringLiteral("path")),
                                 Tr(QStringLiteral("A font file to show, or a folder to browse.")),
                                 QStringLiteral("[FILE|FOLDER]"));

    const QStringList args = withoutQtOptions(arguments);
    const QString program = args.isEmpty() ? QStringLiteral("zelvar") : QFileInfo(args.first()).fileName();
    // parse() only reports what it read, where process() would print and exit by itself; the text
    // goes back to the caller instead. The first element is taken as the program name, so an empty
    // list gets one.
    if (!parser.parse(args.isEmpty() ? QStringList{program} : args)) {
        result.action = TCommandLine::Action::Error;
        // Both texts go in with one arg() call, so a "%1" inside the error text is not replaced in
        // turn.
        result.output = Tr(QStringLiteral("%1: %2\nTry '%1 --help'.\n")).arg(program, parser.errorText());
        return result;
    }
    if (parser.isSet(help)) {
        result.action = TCommandLine::Action::Help;
        // The usage line names the program as it was called.
        QString text = parser.helpText();
        // Qt's headings, in the program's language like the lines under them.
        for (const QString &heading : {QStringLiteral("Options:"), QStringLiteral("Arguments:")})
            text.replace(QLatin1Char('\n') + heading + QLatin1Char('\n'), QLatin1Char('\n') + Tr(heading) + QLatin1Char('\n'));
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        // Qt's own usage line, up to the first line break, is swapped for this one; the rest of
        // the help follows from that break on.
        result.output = Tr(QStringLiteral("Usage: %1 [options] [FILE|FOLDER]")).arg(program)
                        + (lineEnd < 0 ? QString() : text.mid(lineEnd));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = TCommandLine::Action::Version;
        result.output = QStringLiteral("Zelvar %1\n").arg(BuildVersion());
        return result;
    }
    const QStringList paths = parser.positionalArguments();
    const auto absolute = [&currentDir](const QString &given) {
        return ResolvedAsTheKernelDoes(QDir::isAbsolutePath(given) ? given : currentDir + QLatin1Char('/') + given);
    };
    // --json is tested here as well, so that giving it without --find reaches the error below
    // instead of being ignored.
    if (parser.isSet(libraryAdd) || parser.isSet(libraryRemove) || parser.isSet(libraryList) || parser.isSet(find)
        || parser.isSet(json)) {
        if (!paths.isEmpty()) {
            result.action = TCommandLine::Action::Error;
            result.output = Tr(QStringLiteral("%1: the library's options take no font file or folder to open\nTry '%1 --help'.\n")).arg(program);
            return result;
        }
        if (parser.isSet(json) && !parser.isSet(find)) {
            result.action = TCommandLine::Action::Error;
            result.output = Tr(QStringLiteral("%1: --json goes with --find\nTry '%1 --help'.\n")).arg(program);
            return result;
        }
        result.action = TCommandLine::Action::Library;
        // values() returns one entry for each time the option was given, in that order, so several
        // folders can be added in one call.
        for (const QString &dir : parser.values(libraryAdd))
            result.libraryAdd.append(absolute(dir));
        for (const QString &dir : parser.values(libraryRemove))
            result.libraryRemove.append(absolute(dir));
        result.libraryList = parser.isSet(libraryList);
        // Kept apart from the text, because an empty query is a valid one and could not be told
        // from no --find at all.
        result.findGiven = parser.isSet(find);
        // Repeated options make one query: "--find bold --find serif" is read as "bold serif".
        result.find = parser.values(find).join(QLatin1Char(' '));
        result.json = parser.isSet(json);
        return result;
    }
    if (paths.size() > 1) {
        result.action = TCommandLine::Action::Error;
        result.output = Tr(QStringLiteral("%1: give at most one font file or folder\nTry '%1 --help'.\n")).arg(program);
        return result;
    }
    // An empty argument counts as no path, and the program starts as if none had been given.
    if (!paths.isEmpty() && !paths.first().isEmpty())
        result.path = absolute(paths.first());
    return result;
}

QString ResolvedAsTheKernelDoes(const QString &absolute)
{
    // "lnk/../x.ttf" is x.ttf beside the folder lnk leads to, not the x.ttf
    // beside lnk: the folders on the way are resolved by the kernel, as far
    // as they exist; what does not exist (yet) can only be cleaned as text.
    // The last name stays as given (a link to a font is opened where it is).
    const QList<QByteArray> parts = EncodeFileName(absolute).split('/');
    // Dropping the empty parts removes doubled and trailing slashes: "/a//b/" leaves a and b. A
    // path of slashes alone leaves nothing and is the root.
    QList<QByteArray> names;
    for (const QByteArray &part : parts)
        if (!part.isEmpty())
            names.append(part);
    if (names.isEmpty())
        return QStringLiteral("/");
    // A final "." or ".." is a step to follow and not a name to keep, so the whole path is then
    // offered to the kernel.
    const bool lastIsStep = names.last() == "." || names.last() == "..";
    qsizetype known = lastIsStep ? names.size() : names.size() - 1;
    QByteArray base = "/";
    // Tries the longest prefix first and drops a name each time realpath fails. With /a/lnk
    // leading to /b/c, "/a/lnk/../x.ttf" first tries "/a/lnk/..", which resolves to /b, and the
    // result is /b/x.ttf; cleaning the text alone would give /a/x.ttf.
    for (; known > 0; --known) {
        const QByteArray prefix = '/' + names.mid(0, known).join('/');
        if (char *resolved = ::realpath(prefix.constData(), nullptr)) {
            // Copies the bytes, so the buffer that realpath allocated can be freed right after.
            base = resolved;
            ::free(resolved);
            break;
        }
    }
    // When no prefix resolved, known is 0 and the base is "/", so all the names are here and
    // cleanPath alone deals with their dots.
    QByteArray rest = names.mid(known).join('/');
    // A base of "/" gives a doubled slash at this point, which cleanPath reduces to one.
    const QString joined = DecodeFileName(base) + (rest.isEmpty() ? QString() : QLatin1Char('/') + DecodeFileName(rest));
    return QDir::cleanPath(joined);
}

QStringList CommandLineArguments(int argc, char **argv)
{
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out.append(DecodeFileName(QByteArray(argv[i])));
    return out;
}

bool HasGraphicalDisplay(const QStringList &arguments, const QStringList &environment)
{
    // Starts after the program name. The option counts by its presence, whatever value it has.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (optionName(arguments.at(i)) == QLatin1String("platform"))
            return true;
    const auto value = [&environment](const char *name) {
        // The "=" belongs to the prefix, so only the full name matches. As the test is at the
        // start of the line, "WAYLAND_DISPLAY=wayland-0" is not taken for DISPLAY.
        const QString prefix = QLatin1String(name) + QLatin1Char('=');
        for (const QString &line : environment)
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return QString();
    };
    // A variable set to nothing counts as unset, here and below.
    if (!value("QT_QPA_PLATFORM").isEmpty())
        return true;
    return !value("DISPLAY").isEmpty() || !value("WAYLAND_DISPLAY").isEmpty();
}
