/*
 * Checks how a file extension is turned into the command of the program that opens it, and how a
 * name is resolved to an executable file. The association tests write a mimeapps.list and desktop
 * entries into a sandbox and compare the command returned with what was written. Unknown
 * extensions, missing entries and unusable files are expected to give an empty string, not an
 * error.
 */
#include "platform/system/associations.h"

#include "support/testsupport.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The web-page association read through xdg-mime from the user's own
// mimeapps.list and desktop entry, both in the sandbox.
TEST(Associations, OpenCommandOfTheDefaultApplication)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    TestSandbox sandbox;
    // xdg-mime only reports a default whose program exists.
    const QString program = sandbox.write(QStringLiteral("bin/BROWSER.EXE"), "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The command is expected back as it stands in the entry, with the %u placeholder unexpanded.
    // It must come from the main group, not from the "Exec=other" of the action after it.
    const QString exec = program + QStringLiteral(" -url %u");
    sandbox.write(QStringLiteral("config/mimeapps.list"),
                  "[Default Applications]\ntext/html=zelvartest-browser.desktop\n");
    sandbox.write(QStringLiteral("data/applications/zelvartest-browser.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec.toUtf8() +
                      "\n[Desktop Action new]\nExec=other\n");

    EXPECT_EQ(AssociatedOpenCommand(QStringLiteral(".htm")), exec);
    // The extension is matched without regard to case.
    EXPECT_EQ(AssociatedOpenCommand(QStringLiteral(".HTM")), exec);
}

TEST(Associations, NoCommandForUnknownOrMissingEntries)
{
    TestSandbox sandbox;
    EXPECT_TRUE(AssociatedOpenCommand(QString()).isEmpty());
    EXPECT_TRUE(AssociatedOpenCommand(QStringLiteral(".zelvar-no-such-extension")).isEmpty());
    // A default naming a desktop entry that does not exist.
    sandbox.write(QStringLiteral("config/mimeapps.list"), "[Default Applications]\ntext/html=gone.desktop\n");
    // Points the system-wide data folders at a place that does not exist, so no entry installed on
    // the machine can answer instead of the missing one.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sandbox.file(QStringLiteral("nowhere"))));
    EXPECT_TRUE(AssociatedOpenCommand(QStringLiteral(".htm")).isEmpty());
    qunsetenv("XDG_DATA_DIRS");
}

TEST(Associations, FindsOnlyExecutableFiles)
{
    TestSandbox sandbox;
    const QString program = sandbox.write(QStringLiteral("bin/tool"), "#!/bin/sh\n");
    EXPECT_TRUE(FindExecutableFile(program).isEmpty()); // not executable yet
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(FindExecutableFile(program), program);
    EXPECT_TRUE(FindExecutableFile(sandbox.file(QStringLiteral("bin"))).isEmpty()); // a directory
    EXPECT_TRUE(FindExecutableFile(sandbox.file(QStringLiteral("bin/missing"))).isEmpty());
    EXPECT_TRUE(FindExecutableFile(QString()).isEmpty());
    EXPECT_FALSE(FindExecutableFile(QStringLiteral("sh")).isEmpty()); // searched on PATH
}

} // namespace
