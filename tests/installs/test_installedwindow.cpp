// The take-back window: it takes back only what lies in the font folder, and
// stays on the screen however damaged the log is.
#include "installs/installedwindow.h"

#include "dialogs/messagedialogs.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TInstallLogEntry logged(const QString &target)
{
    TInstallLogEntry e;
    e.source = QStringLiteral("/src/") + QFileInfo(target).fileName();
    e.target = target;
    e.time = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    e.sha256 = FileSha256(target);
    e.family = QStringLiteral("Family");
    return e;
}

class InstalledWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([this](const QString &msg, TMessageKind) {
            messages << msg;
            return 1;
        });
    }
    void TearDown() override { SetMessageHook({}); }

    TestSandbox sandbox;
    QStringList messages;
};

// A log line that names a file outside the font folder, with the file's
// right hash, is refused with its reason and never offered: Remove cannot
// put a user's file elsewhere in the trash.
TEST_F(InstalledWindow, OnlyFilesInTheFontFolderAreTakenBack)
{
    const QString fonts = sandbox.file("data/fonts");
    const QString inside = sandbox.write("data/fonts/in.ttf", "installed by Zelvar");
    sandbox.write("data/thesis-up.odt", "a user's file, reached through ..");
    sandbox.write("Documents/thesis-link.odt", "a user's file, reached through a link");
    ASSERT_TRUE(QFile::link(sandbox.file("Documents"), sandbox.file("data/fonts/linked")));
    const QStringList outside = {
        sandbox.write("Documents/thesis.odt", "a user's file"),
        sandbox.file("data/fonts/../thesis-up.odt"),
        sandbox.file("data/fonts/linked/thesis-link.odt"),
    };
    TInstallLog log;
    for (const QString &target : outside + QStringList{inside})
        ASSERT_TRUE(log.Append(logged(target)));

    TFormInstalledByZelvar window(nullptr, TInstallLog::DefaultPath(), fonts);
    ASSERT_EQ(window.ListInstalled->topLevelItemCount(), 1);
    EXPECT_EQ(window.ListInstalled->topLevelItem(0)->text(3), inside);
    const QString problems = window.LabelProblems->text() + '\n' + window.TextProblems->toPlainText();
    for (const QString &target : outside)
        EXPECT_TRUE(problems.contains(target + " is not in the font folder " + fonts)) << problems.toStdString();

    window.ListInstalled->selectAll();
    window.ButtonRemoveClick();
    EXPECT_FALSE(QFileInfo::exists(inside));
    for (const QString &target : outside)
        EXPECT_TRUE(QFileInfo::exists(target)) << target.toStdString();
    EXPECT_EQ(EntriesOf(sandbox.file("data/Trash/files")), QStringList{"in.ttf"});
    // The refused lines stay in the log.
    TInstallLog after;
    after.Read();
    EXPECT_EQ(after.Entries().size(), outside.size());
}

// However many lines of the log are damaged, the window fits the screen: the
// problems are counted in one line and listed in a scrolling box.
TEST_F(InstalledWindow, ADamagedLogKeepsTheWindowOnTheScreen)
{
    struct Case
    {
        const char *name;
        int damagedLines;
        QString count;   // how the summary counts them
        QString listed;  // a line of the list
    };
    const QList<Case> cases = {
        {"100 damaged lines", 100, "100 problems", "Line 101 of the install log"},
        {"1 MB of damaged lines", 32767, "32767 problems", "32667 more lines of the install log could not be read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSandbox sandbox;
        QByteArray text = "Zelvar install log 1\n";
        for (int i = 0; i < c.damagedLines; ++i)
            text += ("a damaged line " + QByteArray::number(i)).leftJustified(31, '.') + "\n";
        sandbox.write("data/zelvar/installed.log", text);
        TFormInstalledByZelvar window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_LE(window.frameGeometry().height(), screen.height());
        EXPECT_LE(window.frameGeometry().width(), screen.width());
        EXPECT_LE(window.minimumSizeHint().height(), screen.height());
        EXPECT_TRUE(window.LabelProblems->text().startsWith(c.count)) << window.LabelProblems->text().toStdString();
        EXPECT_TRUE(window.TextProblems->isVisible());
        EXPECT_TRUE(window.TextProblems->toPlainText().contains(c.listed));
        EXPECT_TRUE(window.TextProblems->toPlainText().startsWith("Line 2 of the install log"));
    }
}

} // namespace
