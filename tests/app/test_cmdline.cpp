// The command line: help, version, a file or folder to open, and the test
// for a graphical display.
#include "app/cmdline.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Action = TCommandLine::Action;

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
    const TCommandLine r = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/zelvar")} + c.args, c.cwd);
    EXPECT_EQ(int(r.action), int(c.action)) << r.output.toStdString();
    EXPECT_EQ(r.path, c.path);
    EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.says))) << r.output.toStdString();
    if (c.action == Action::Run)
        EXPECT_TRUE(r.output.isEmpty());
}

const QString Cwd = QStringLiteral("/home/u/work");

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
                  "at most one"}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(CommandLineArguments, DecodeFileNames)
{
    char program[] = "zelvar";
    char path[] = "/tmp/Schrift \xC3\xA4.ttf";
    char *argv[] = {program, path};
    EXPECT_EQ(CommandLineArguments(2, argv), (QStringList{QStringLiteral("zelvar"), QStringLiteral("/tmp/Schrift ä.ttf")}));
}

TEST(GraphicalDisplay, NeedsAPlatformOrADisplay)
{
    const QStringList bare{QStringLiteral("zelvar")};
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
