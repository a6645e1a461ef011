#include "platform/widgets/helpviewer.h"

#include "platform/system/application.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// With the variable unset the path starts at "/resources", and SetUp then skips the test if
// nothing is there.
QString sourceHelpFile()
{
    return qEnvironmentVariable("ZELVAR_SOURCE_DIR") + QStringLiteral("/resources/help/ZelvarU.HLP");
}

class HelpViewer : public testing::Test
{
protected:
    // A skip here keeps the test body from running. It applies to every test of this fixture,
    // including those that write their own help file.
    void SetUp() override
    {
        if (!QFile::exists(sourceHelpFile()))
            GTEST_SKIP() << "the help file is not at " << sourceHelpFile().toStdString()
                         << " (ZELVAR_SOURCE_DIR unset?)";
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped test, when the viewer may never have been created.
        if (HelpViewerWindow())
            HelpViewerWindow()->hide();
    }
    TestSandbox sandbox;
};

// Each context the program opens has its topic; the viewer opens at its anchor.
struct TopicCase {
    const char *name;
    int context;
    QString heading;
    QStringList mentions; // controls the topic must describe
};

// Deriving from HelpViewer gives the parameterized tests the same skip and the same hiding of the
// window.
class HelpTopics : public HelpViewer, public testing::WithParamInterface<TopicCase>
{
};

TEST_P(HelpTopics, OpenAtTheContextsAnchor)
{
    const TopicCase &c = GetParam();
    ShowHelpTopic(sourceHelpFile(), c.context, Application().ExeDir());
    ASSERT_NE(HelpViewerWindow(), nullptr);
    EXPECT_TRUE(HelpViewerWindow()->isVisible());
    QTextBrowser *browser = HelpViewerBrowser();
    ASSERT_NE(browser, nullptr);
    // The context number becomes the anchor name: 15 gives "context15".
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("context%1").arg(c.context));
    EXPECT_EQ(browser->source().toLocalFile(), QFileInfo(sourceHelpFile()).absoluteFilePath());

    // The anchor exists in the document and the topic holds what it should.
    const QString html = browser->document()->toHtml();
    // The address alone does not prove that the anchor exists, so the document is searched too.
    // The closing quote keeps context 1 from matching "context15".
    EXPECT_TRUE(html.contains(QStringLiteral("name=\"context%1\"").arg(c.context))) << c.context;
    const QString text = browser->toPlainText();
    // The text is that of the whole document, so this shows that the heading is present, not that
    // it stands at the anchor.
    EXPECT_TRUE(text.contains(c.heading));
    for (const QString &m : c.mentions)
        EXPECT_TRUE(text.contains(m)) << m.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, HelpTopics,
    testing::Values(TopicCase{"MainWindow", 1, "The main window",
                              {"Drive selector", "Directory list", "File list", "select from installed fonts",
                               "Current Font:", "Bold", "Font size", "Exit", "Select printer", "Print",
                               "Install font", "About", "Help", "Sample text", "ANSI code:", "ANSI character:",
                               "Status bar"}},
                    TopicCase{"PrintPreview", 15, "The print preview",
                              {"First, Previous, Next, Last", "Zoom", "Page", "All Pages", "Exit", "Keys"}}),
    [](const testing::TestParamInfo<TopicCase> &info) { return std::string(info.param.name); });

// Help asked for from a modal window (the print preview) must not be blocked by it.
TEST_F(HelpViewer, OpenedFromAModalWindowStaysUsable)
{
    QDialog modal;
    // Both start at values that fail the checks below, in case the timer's code never runs.
    Qt::WindowModality during = Qt::NonModal;
    bool visible = false;
    // exec() blocks, so the steps are queued first and run inside its event loop, while the dialog
    // is modal. The state is read before the viewer closes, and accept() then ends exec().
    QTimer::singleShot(0, &modal, [&] {
        ShowHelpTopic(sourceHelpFile(), 15, Application().ExeDir());
        during = HelpViewerWindow()->windowModality();
        visible = HelpViewerWindow()->isVisible();
        HelpViewerWindow()->close();
        modal.accept();
    });
    modal.exec();
    EXPECT_TRUE(visible);
    EXPECT_EQ(during, Qt::ApplicationModal);

    // With no modal window open, the viewer must go back to being non-modal, or it would block the
    // main window.
    ShowHelpTopic(sourceHelpFile(), 1, Application().ExeDir());
    EXPECT_EQ(HelpViewerWindow()->windowModality(), Qt::NonModal);
}

TEST_F(HelpViewer, MissingHelpFileIsReportedInTheViewer)
{
    // Nothing has been written to the sandbox, so the search finds no other copy to fall back on.
    const QString missing = sandbox.exeDir() + QStringLiteral("ZelvarU.HLP");
    ShowHelpTopic(missing, 1, Application().ExeDir());
    ASSERT_NE(HelpViewerBrowser(), nullptr);
    EXPECT_TRUE(HelpViewerWindow()->isVisible());
    const QString text = HelpViewerBrowser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("cannot be found"))) << text.toStdString();
    EXPECT_TRUE(text.contains(missing));

    ShowHelpTopic(QString(), 1, Application().ExeDir()); // no help file named at all
    EXPECT_TRUE(HelpViewerBrowser()->toPlainText().contains(QStringLiteral("cannot be found")));
}

TEST_F(HelpViewer, UnreadableHelpFileIsReportedInTheViewer)
{
    const QString file = sandbox.write(QStringLiteral("bin/ZelvarU.HLP"), "<html></html>");
    // The file exists but its owner may only write it. A user such as root can read it all the
    // same, and the case cannot be set up then.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    if (QFileInfo(file).isReadable())
        GTEST_SKIP() << "running with rights that read any file";
    ShowHelpTopic(file, 1, Application().ExeDir());
    EXPECT_TRUE(HelpViewerBrowser()->toPlainText().contains(QStringLiteral("cannot be found or read")));
}

TEST_F(HelpViewer, HelpFileIsFoundBesideTheProgramFirstThenInTheDataDirectory)
{
    // The order of the writes is the test: with no file the result is empty, with only the shared
    // copy that one is found, and once both exist the one beside the program wins.
    const QString beside = sandbox.exeDir() + QStringLiteral("ZelvarU.HLP");
    EXPECT_TRUE(LocateHelpFile(beside, Application().ExeDir()).isEmpty());

    // Installed: <prefix>/bin/zelvar and <prefix>/share/zelvar/ZelvarU.HLP.
    const QString installed = sandbox.write(QStringLiteral("share/zelvar/ZelvarU.HLP"), "installed");
    EXPECT_EQ(LocateHelpFile(beside, Application().ExeDir()), installed);

    sandbox.write(QStringLiteral("bin/ZelvarU.HLP"), "beside");
    EXPECT_EQ(LocateHelpFile(beside, Application().ExeDir()), beside);
}

TEST_F(HelpViewer, HelpFileIsFoundInTheUsersDataDirectory)
{
    const QString inData = sandbox.write(QStringLiteral("data/zelvar/ZelvarU.HLP"), "data");
    EXPECT_EQ(LocateHelpFile(sandbox.exeDir() + QStringLiteral("ZelvarU.HLP"), Application().ExeDir()), inData);
}

// Run by the installation test with the installed program's path: the program
// finds the help file that `cmake --install` put into the prefix.
TEST(InstalledHelp, InstalledProgramFindsItsHelpFile)
{
    const QString exe = qEnvironmentVariable("ZELVAR_INSTALLED_EXE");
    if (exe.isEmpty())
        GTEST_SKIP() << "run by the installation test only (ZELVAR_INSTALLED_EXE unset)";
    // ExeDir() follows the program name set here, so the old name is restored at the end for later
    // tests.
    const QString oldExe = Application().ExeName();
    Application().SetExeName(exe);
    // What the main window names: the help file beside the program.
    const QString named = Application().ExeDir() + QStringLiteral("ZelvarU.HLP");
    // cleanPath folds the "..": /p/bin/../share becomes /p/share, so the paths can be compared as
    // text.
    const QString expected =
        QDir::cleanPath(QFileInfo(exe).absolutePath() + QStringLiteral("/../share/zelvar/ZelvarU.HLP"));
    EXPECT_EQ(LocateHelpFile(named, Application().ExeDir()), expected);
    ShowHelpTopic(named, 15, Application().ExeDir());
    ASSERT_NE(HelpViewerBrowser(), nullptr);
    EXPECT_EQ(HelpViewerBrowser()->source().toLocalFile(), expected);
    EXPECT_TRUE(HelpViewerBrowser()->toPlainText().contains(QStringLiteral("The print preview")));
    // This test does not use the fixture, so no TearDown hides the window.
    HelpViewerWindow()->hide();
    Application().SetExeName(oldExe);
}

} // namespace

// Escape and Ctrl+W close the help window, as they close help elsewhere.
TEST(HelpWindow, EscapeAndCtrlWClose)
{
    const struct { const char *name; Qt::Key key; Qt::KeyboardModifiers modifiers; } keys[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        // An empty file name still opens the viewer, with its message, so this test needs no help
        // file. Each round opens it again after the key before closed it.
        ShowHelpTopic(QString(), 1, Application().ExeDir());
        QWidget *window = HelpViewerWindow();
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        // Waits for the window to be active, since shortcuts are only delivered to an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(window->isVisible());
        // The key goes to the browser inside the window, and the window has to close from there.
        QTest::keyClick(HelpViewerBrowser(), k.key, k.modifiers);
        EXPECT_FALSE(window->isVisible());
    }
}
