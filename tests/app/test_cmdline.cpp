// The command line: help, version, a file or folder to open, and the test
// for a graphical display.
#include "app/cmdline.h"
#include "platform/system/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Action = TCommandLine::Action;

// Feeds argument lists to the command line parser and compares the action, path and output it
// returns, without starting the program. Rows of ParseCase drive one parameterised test; separate
// tests cover repeated library options, the decoding of raw arguments, the display check and paths
// through links on disk. The working directory is handed in as a string, so the rows with relative
// paths need no real folder, while the link test builds its files and links in a temporary one.
struct ParseCase
{
    const char *name;
    QStringList args; // after the program name
    QString cwd;
    Action action;
    QString path;     // Run: the path expected
    const char *says; // text the output must hold (may be empty)
};

class CommandLine : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(CommandLine, Parses)
{
    const ParseCase &c = GetParam();
    // The first element is the program's own name, which must not be taken for a path: the row
    // "Nothing" passes it alone and expects an empty path.
    const TCommandLine r = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/zelvar")} + c.args, c.cwd);
    // The actions are cast to int so that a mismatch prints as two numbers, with the parser's
    // output beside them.
    EXPECT_EQ(int(r.action), int(c.action)) << r.output.toStdString();
    EXPECT_EQ(r.path, c.path);
    // An empty text is found in any output, so a row without a text to look for asks nothing here;
    // for Run the next check still demands that the parser stays silent.
    EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.says))) << r.output.toStdString();
    if (c.action == Action::Run)
        EXPECT_TRUE(r.output.isEmpty());
}

// The folder need not exist. Relative paths are joined to it, so "sub/a.ttf" becomes
// "/home/u/work/sub/a.ttf" and a leading "../" leads to "/home/u".
const QString Cwd = QStringLiteral("/home/u/work");

// The function at the end makes each row's name part of the test's name, so a new row needs a
// unique name of letters and digits. Rows whose action is not Run expect an empty path. In
// QtOptionsPassOver the word "offscreen" has to be consumed as the value of -platform: read as a
// path, it would make two with a.ttf and end in an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        ParseCase{"Nothing", {}, Cwd, Action::Run, {}, ""},
        ParseCase{"Help", {QStringLiteral("--help")}, Cwd, Action::Help, {}, "[FILE|FOLDER]"},
        ParseCase{"HelpShort", {QStringLiteral("-h")}, Cwd, Action::Help, {}, "--version"},
        ParseCase{"HelpNamesTheProgram", {QStringLiteral("--help")}, Cwd, Action::Help, {}, "Usage: zelvar"},
        ParseCase{"HelpWinsOverAPath", {QStringLiteral("a.ttf"), QStringLiteral("--help")}, Cwd, Action::Help, {}, ""},
        ParseCase{"Version", {QStringLiteral("--version")}, Cwd, Action::Version, {}, "Zelvar 1.1\n"},
        ParseCase{"AbsoluteFile", {QStringLiteral("/fonts/A Font.ttf")}, Cwd, Action::Run,
                  QStringLiteral("/fonts/A Font.ttf"), ""},
        ParseCase{"Folder", {QStringLiteral("/fonts/")}, Cwd, Action::Run, QStringLiteral("/fonts"), ""},
        ParseCase{"Relative", {QStringLiteral("sub/a.ttf")}, Cwd, Action::Run,
                  QStringLiteral("/home/u/work/sub/a.ttf"), ""},
        ParseCase{"RelativeUpwards", {QStringLiteral("../Schrift ä/Ü.otf")}, Cwd, Action::Run,
                  QStringLiteral("/home/u/Schrift ä/Ü.otf"), ""},
        ParseCase{"Dot", {QStringLiteral(".")}, Cwd, Action::Run, Cwd, ""},
        ParseCase{"NonAscii", {QStringLiteral("/Шрифты/字体.ttc")}, Cwd, Action::Run,
                  QStringLiteral("/Шрифты/字体.ttc"), ""},
        // A path that does not exist is the window's to report.
        ParseCase{"Missing", {QStringLiteral("/no/such/file.ttf")}, Cwd, Action::Run,
                  QStringLiteral("/no/such/file.ttf"), ""},
        ParseCase{"DashNameAfterDoubleDash", {QStringLiteral("--"), QStringLiteral("-odd.ttf")}, Cwd, Action::Run,
                  QStringLiteral("/home/u/work/-odd.ttf"), ""},
        ParseCase{"QtOptionsPassOver",
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                   QStringLiteral("--style=Fusion"), QStringLiteral("a.ttf")},
                  Cwd, Action::Run, QStringLiteral("/home/u/work/a.ttf"), ""},
        ParseCase{"UnknownOption", {QStringLiteral("--frobnicate")}, Cwd, Action::Error, {}, "frobnicate"},
        ParseCase{"TwoPaths", {QStringLiteral("a.ttf"), QStringLiteral("b.ttf")}, Cwd, Action::Error, {},
                  "at most one"},
        ParseCase{"LibraryFind", {QStringLiteral("--find"), QStringLiteral("lang:hu mono")}, Cwd, Action::Library, {}, ""},
        ParseCase{"LibraryAdd", {QStringLiteral("--library-add"), QStringLiteral("fonts")}, Cwd, Action::Library, {}, ""},
        ParseCase{"LibraryJsonWithoutFind", {QStringLiteral("--json")}, Cwd, Action::Error, {}, "--json goes with --find"},
        ParseCase{"LibraryFindWithAFile", {QStringLiteral("--find"), QStringLiteral("x"), QStringLiteral("a.ttf")}, Cwd,
                  Action::Error, {}, "no font file"},
        ParseCase{"LibraryAddWithoutFolder", {QStringLiteral("--library-add")}, Cwd, Action::Error, {}, "library-add"}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(CommandLine, LibraryOptionsKeepTheirValuesInOrder)
{
    const TCommandLine r = ParseCommandLine(
        {QStringLiteral("zelvar"), QStringLiteral("--library-add"), QStringLiteral("a"), QStringLiteral("--library-add"),
         QStringLiteral("/b/"), QStringLiteral("--library-remove"), QStringLiteral("c"), QStringLiteral("--library-list"),
         QStringLiteral("--find"), QString(), QStringLiteral("--json")},
        Cwd);
    ASSERT_EQ(int(r.action), int(Action::Library)) << r.output.toStdString();
    // Repeated options add to the list in the order given. Each folder is made absolute and loses
    // a trailing slash: "a" becomes Cwd + "/a" and "/b/" becomes "/b".
    EXPECT_EQ(r.libraryAdd, (QStringList{Cwd + QStringLiteral("/a"), QStringLiteral("/b")}));
    EXPECT_EQ(r.libraryRemove, QStringList{Cwd + QStringLiteral("/c")});
    EXPECT_TRUE(r.libraryList);
    // An empty query is still a query. The text alone could not tell it from a missing --find,
    // which is why the result carries this flag as well.
    EXPECT_TRUE(r.findGiven);
    EXPECT_TRUE(r.find.isEmpty());
    EXPECT_TRUE(r.json);
}

TEST(CommandLineArguments, DecodeFileNames)
{
    char program[] = "zelvar";
    // The escapes are the two UTF-8 bytes of "ä". The dot after them ends the second escape; a
    // hexadecimal digit there would be read as part of it.
    char path[] = "/tmp/Schrift \xC3\xA4.ttf";
    char *argv[] = {program, path};
    EXPECT_EQ(CommandLineArguments(2, argv), (QStringList{QStringLiteral("zelvar"), QStringLiteral("/tmp/Schrift ä.ttf")}));
}

TEST(GraphicalDisplay, NeedsAPlatformOrADisplay)
{
    const QStringList bare{QStringLiteral("zelvar")};
    // The environment goes in as NAME=value strings instead of being taken from the session. An
    // empty DISPLAY counts as none, and -platform on the command line is enough even with no
    // variables at all.
    const struct
    {
        QStringList args;
        QStringList env;
        bool expected;
    } cases[] = {
        {bare, {QStringLiteral("HOME=/root")}, false},
        {bare, {QStringLiteral("DISPLAY=")}, false},
        {bare, {QStringLiteral("DISPLAY=:0")}, true},
        {bare, {QStringLiteral("WAYLAND_DISPLAY=wayland-0")}, true},
        {bare, {QStringLiteral("QT_QPA_PLATFORM=offscreen")}, true},
        // Names that merely end like the variables do not count.
        {bare, {QStringLiteral("XDISPLAY=:0"), QStringLiteral("MY_WAYLAND_DISPLAY=w")}, false},
        {bare + QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}, {}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasGraphicalDisplay(c.args, c.env), c.expected) << c.env.join(' ').toStdString();
}

} // namespace

// A path is found as the kernel finds it: ".." after a link to a folder goes
// up from where the link leads; names that are no UTF-8 keep their bytes.
TEST(CommandLine, PathsResolveAsTheKernelDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself be reached through a link. The expected paths are built on
    // the resolved root, so they match what the parser finds when it follows links.
    const QByteArray root = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "/real/deep")));
    // lnk leads to real/deep, so "lnk/.." is real. An x.ttf exists both there and beside lnk, so
    // working on the text alone would find a file too, but the wrong one.
    ASSERT_EQ(::symlink((root + "/real/deep").constData(), (root + "/lnk").constData()), 0);
    ASSERT_EQ(::symlink((root + "/real/x.ttf").constData(), (root + "/link.ttf").constData()), 0);
    for (const char *name : {"/real/x.ttf", "/x.ttf", "/real/\xFF.ttf"})
        QFile(QFile::decodeName(root + name)).open(QIODevice::WriteOnly);
    const QString cwd = DecodeFileName(root);
    // In the third row "missing" does not exist, so the ".." after it merely cancels its name:
    // real/missing/../x.ttf becomes real/x.ttf.
    const struct { const char *given; QByteArray expected; } rows[] = {
        {"lnk/../x.ttf", root + "/real/x.ttf"},          // not the x.ttf beside lnk
        {"lnk/..", root + "/real"},
        {"lnk/../missing/../x.ttf", root + "/real/x.ttf"},
        {"link.ttf", root + "/link.ttf"},                  // a link to a font stays where it is
        {"real/./deep/../x.ttf", root + "/real/x.ttf"},
        {"real/\xFF.ttf", root + "/real/\xFF.ttf"},
    };
    for (const auto &row : rows) {
        const TCommandLine r = ParseCommandLine({QStringLiteral("zelvar"), DecodeFileName(QByteArray(row.given))}, cwd);
        // Bytes are compared, not strings. 0xFF cannot occur in valid UTF-8, so the last row shows
        // that the byte survives decoding, parsing and encoding.
        EXPECT_EQ(EncodeFileName(r.path), row.expected) << row.given;
    }
}
