// The look at what is installed before a font is installed, and the take-back
// of what Zelvar installed, driven through the main window as a user does.
#include "app/mainwindow.h"

#include "fontres/fontloader.h"
#include "installs/installedwindow.h"
#include "installs/installlog.h"
#include "dialogs/messagedialogs.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/filenames.h"
#include "platform/system/strings.h"
#include "support/childprocess.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Family = QStringLiteral("Zelvar Versions");

class InstallCheckWindow : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        SetFontFaceSource({});
        SetFontFamilySource({});
    }
    // Version 1 (revision 1, no "Q") and version 2 (revision 2, a taller
    // ascender) of one face, each as fonts-src/vN/zv.ttf.
    bool makeVersions()
    {
        v1 = MakeFontVersion(sandbox, "fonts-src/v1/zv.ttf", Family, "Version 1.0", 1.0, {U'Q'});
        v2 = MakeFontVersion(sandbox, "fonts-src/v2/zv.ttf", Family, "Version 2.0", 2.0, {}, {}, 1990);
        return !v1.isEmpty() && !v2.isEmpty();
    }
    void show(const QString &file)
    {
        browse(QFileInfo(file).absolutePath());
        clickFile(QFileInfo(file).fileName());
        ASSERT_EQ(form->ShownFile(), file);
    }
    // Ctrl+Shift+I with the dialog's answer given by the button `answer`;
    // the dialog's message (empty when none came).
    QString installThisVersion(const char *answer)
    {
        QString message;
        offered.clear();
        // The dialog, if one comes, is answered from a timer of this call
        // only: nothing is left waiting for a later dialog.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer.stop();
            if (auto *label = d->findChild<QLabel *>(QStringLiteral("Message")))
                message = label->text();
            for (auto *b : d->findChildren<QPushButton *>())
                offered << b->objectName();
            if (auto *b = d->findChild<QPushButton *>(QLatin1String(answer)))
                b->click();
            else
                d->reject();
        });
        timer.start();
        // The key goes to the window as the user types it: to the active one.
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        timer.stop();
        return message;
    }
    // DejaVu Sans as fonts-src/zt.ttf, under a family of the test's own: the
    // font system of the test process may have listed the font folder of an
    // earlier test, whose fonts then count as installed.
    QString fontNamed(const char *family)
    {
        return CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/zt.ttf"),
                            QLatin1String(family));
    }
    QString installed(const QString &name) const { return sandbox.file("data/fonts/" + name); }
    QList<TInstallLogEntry> logged() const
    {
        TInstallLog log;
        log.Read();
        return log.Entries();
    }

    QString v1, v2;
    QStringList offered;
};

TEST_F(InstallCheckWindow, TheSameBytesAlreadyThereAreToldAndNothingIsCopied)
{
    const QString file = fontNamed("Zelvar Same Bytes");
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // A copy under the same name (whether the font system lists it yet or
    // not: the install button is on or off, the key asks either way).
    sandbox.write("data/fonts/zt.ttf", ReadTestFile(file));
    auto &w = open();
    show(file);
    installThisVersion("Cancel");
    EXPECT_TRUE(offered.isEmpty()) << "no question: " << offered.join(',').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.at(0).startsWith("Zelvar Same Bytes is already installed:")) << infos.at(0).toStdString();
    EXPECT_TRUE(infos.at(0).contains("Nothing was copied."));
    EXPECT_EQ(EntriesOf(sandbox.file("data/fonts")), QStringList{"zt.ttf"});
    EXPECT_FALSE(w.FontInstalled());
    EXPECT_TRUE(logged().isEmpty());
}

TEST_F(InstallCheckWindow, AnotherVersionZelvarInstalledIsReplacedIntoTheTrash)
{
    if (!makeVersions())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    auto &w = open();
    show(v1);
    ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
    w.SpeedButtonInstall->click();
    ASSERT_EQ(ReadTestFile(installed("zv.ttf")), ReadTestFile(v1));
    ASSERT_EQ(logged().size(), 1);

    // Version 2 counts as installed now: its button is off, the key asks.
    show(v2);
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    QString message = installThisVersion("Cancel");
    EXPECT_EQ(offered, (QStringList{"Beside", "Replace", "Cancel"}));
    EXPECT_TRUE(message.startsWith("Another version of Zelvar Versions is installed:\n" + installed("zv.ttf")))
        << message.toStdString();
    EXPECT_TRUE(message.contains("This font: Version 2.0, revision 2.000\nInstalled: Version 1.0, revision 1.000"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("This font is the newer one."));
    EXPECT_TRUE(message.contains("Characters only in one: 1: U+0051 (1) / 0: none")) << message.toStdString();
    EXPECT_TRUE(message.contains("Ascender (hhea): 1990 /"));
    // Cancelled: nothing changed.
    EXPECT_EQ(ReadTestFile(installed("zv.ttf")), ReadTestFile(v1));
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("data/Trash")));

    infos.clear();
    installThisVersion("Replace");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(infos, QStringList{"Font Zelvar Versions\nsuccessfully installed!"});
    EXPECT_EQ(ReadTestFile(installed("zv.ttf")), ReadTestFile(v2));
    EXPECT_EQ(EntriesOf(sandbox.file("data/fonts")), QStringList{"zv.ttf"});
    // The old one is in the trash, with where it came from.
    EXPECT_EQ(ReadTestFile(sandbox.file("data/Trash/files/zv.ttf")), ReadTestFile(v1));
    const QByteArray info = ReadTestFile(sandbox.file("data/Trash/info/zv.ttf.trashinfo"));
    EXPECT_TRUE(info.contains("Path=" + QFile::encodeName(installed("zv.ttf")) + "\n")) << info.constData();
    // The log holds the new install only.
    const QList<TInstallLogEntry> log = logged();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.at(0).source, v2);
    EXPECT_EQ(log.at(0).sha256, FileSha256(v2));
}

TEST_F(InstallCheckWindow, AnotherVersionCanBeInstalledBeside)
{
    if (!makeVersions())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    // Version 1 put there by hand: Zelvar never replaces it.
    sandbox.write("data/fonts/zv.ttf", ReadTestFile(v1));
    auto &w = open();
    show(v2);
    const QString message = installThisVersion("Beside");
    EXPECT_EQ(offered, (QStringList{"Beside", "Cancel"}));
    EXPECT_TRUE(message.startsWith("Another version of Zelvar Versions is installed")) << message.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(ReadTestFile(installed("zv.ttf")), ReadTestFile(v1));
    EXPECT_EQ(ReadTestFile(installed("zv-2.ttf")), ReadTestFile(v2));
    ASSERT_EQ(logged().size(), 1);
    EXPECT_EQ(logged().at(0).target, installed("zv-2.ttf"));
    EXPECT_TRUE(w.FontInstalled());
}

TEST_F(InstallCheckWindow, AFaceInASystemFolderIsToldAndAsked)
{
    if (!makeVersions())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    const QString system = sandbox.write("system-fonts/zv.ttf", ReadTestFile(v1));
    SetFontFamilySource([] {
        QList<TFontFamilyReport> families = SystemFontFamilies();
        families.append({Family, FontTypeTrueType});
        return families;
    });
    SetFontFaceSource([system] {
        QList<TInstalledFace> faces = SystemFontFaces();
        faces.append({{Family}, {QStringLiteral("Regular")}, system});
        return faces;
    });
    auto &w = open();
    show(v2);
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    const QString message = installThisVersion("Install");
    EXPECT_EQ(offered, (QStringList{"Install", "Cancel"}));
    EXPECT_TRUE(message.startsWith("Zelvar Versions is installed in a system folder that Zelvar does not change:\n"
                                   + system))
        << message.toStdString();
    EXPECT_TRUE(message.contains("as fontconfig decides"));
    EXPECT_EQ(ReadTestFile(installed("zv.ttf")), ReadTestFile(v2));
    EXPECT_EQ(ReadTestFile(system), ReadTestFile(v1));
    EXPECT_EQ(infos, QStringList{"Font Zelvar Versions\nsuccessfully installed!"});
}

TEST_F(InstallCheckWindow, AnInstallWhoseLogCannotBeWrittenIsToldAndStays)
{
    const QString file = fontNamed("Zelvar No Log");
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    sandbox.write("data/zelvar", "a file where the log's folder belongs");
    auto &w = open();
    show(file);
    w.SpeedButtonInstall->click();
    EXPECT_EQ(ReadTestFile(installed("zt.ttf")), ReadTestFile(file));
    EXPECT_EQ(infos, QStringList{"Font Zelvar No Log\nsuccessfully installed!"});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).startsWith("The font is installed, but the install log was not written"))
        << errors.at(0).toStdString();
    EXPECT_TRUE(w.FontInstalled());
}

TEST_F(InstallCheckWindow, InstalledFontsAreTakenBackIntoTheTrash)
{
    const QString file = fontNamed("Zelvar Taken Back");
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // A damaged line in the log is told, and costs nothing else.
    sandbox.write("data/zelvar/installed.log", "Zelvar install log 1\nnot an entry\n");
    auto &w = open();
    show(file);
    w.SpeedButtonInstall->click();
    ASSERT_TRUE(QFileInfo::exists(installed("zt.ttf")));
    ASSERT_FALSE(w.ListBoxInstalledFonts->findItems("Zelvar Taken Back", Qt::MatchExactly).isEmpty());
    // Shown again after another folder, it counts as installed.
    QDir().mkpath(sandbox.file("elsewhere"));
    browse(sandbox.file("elsewhere"));
    show(file);
    ASSERT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    ASSERT_FALSE(w.SpeedButtonInstall->isEnabled());

    QStringList rows;
    QString problems;
    OnModal([&](QDialog *d) {
        auto *window = qobject_cast<TFormInstalledByZelvar *>(d);
        ASSERT_NE(window, nullptr);
        problems = window->LabelProblems->text();
        for (int i = 0; i < window->ListInstalled->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = window->ListInstalled->topLevelItem(i);
            rows << item->text(0) + '|' + item->text(1) + '|' + item->text(3);
        }
        window->ListInstalled->topLevelItem(0)->setSelected(true);
        window->ButtonRemove->click();
        EXPECT_EQ(window->ListInstalled->topLevelItemCount(), 0);
        window->ButtonClose->click();
    });
    w.findChild<QAction *>(QStringLiteral("ActionInstalledByZelvar"))->trigger();
    EXPECT_EQ(rows, QStringList{"Zelvar Taken Back|Regular|" + installed("zt.ttf")});
    EXPECT_TRUE(problems.startsWith("Line 2 of the install log")) << problems.toStdString();
    EXPECT_FALSE(QFileInfo::exists(installed("zt.ttf")));
    EXPECT_EQ(ReadTestFile(sandbox.file("data/Trash/files/zt.ttf")), ReadTestFile(file));
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_TRUE(w.ListBoxInstalledFonts->findItems("Zelvar Taken Back", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(FontLoader->InstalledFonts().contains("Zelvar Taken Back"));
    // The damaged line stays in the log.
    EXPECT_TRUE(ReadTestFile(TInstallLog::DefaultPath()).contains("not an entry"));
    // The face shown is no longer installed, at once: it can be installed again.
    EXPECT_EQ(w.LabelFontInstalled->text(), "");
    ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
    infos.clear();
    w.SpeedButtonInstall->click();
    EXPECT_EQ(infos, QStringList{"Font Zelvar Taken Back\nsuccessfully installed!"});
    EXPECT_EQ(ReadTestFile(installed("zt.ttf")), ReadTestFile(file));
    EXPECT_EQ(logged().size(), 1);
}

// Only a logged file that still holds the logged bytes is taken back.
TEST_F(InstallCheckWindow, AFileChangedSinceItsInstallIsNotTakenBack)
{
    const QString file = fontNamed("Zelvar Changed");
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    show(file);
    w.SpeedButtonInstall->click();
    ASSERT_TRUE(QFileInfo::exists(installed("zt.ttf")));
    sandbox.write("data/fonts/zt.ttf", "changed by someone");
    errors.clear();
    TFormInstalledByZelvar window(&w);
    ASSERT_EQ(window.ListInstalled->topLevelItemCount(), 1);
    window.ListInstalled->topLevelItem(0)->setSelected(true);
    window.ButtonRemoveClick();
    EXPECT_EQ(ReadTestFile(installed("zt.ttf")), "changed by someone");
    EXPECT_TRUE(window.Removed().isEmpty());
    EXPECT_TRUE(window.RemoveProblems().contains("was changed since Zelvar installed it")) << window.RemoveProblems().toStdString();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(logged().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("data/Trash/files/zt.ttf")));
}

// The install is in the log, with the hash of what is in the font folder,
// by the time its success is told: a run killed while the message is up
// leaves nothing the log does not know, a replace too.
TEST_F(InstallCheckWindow, AnInstallIsLoggedBeforeItsSuccessIsTold)
{
    if (!makeVersions())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    QList<QList<TInstallLogEntry>> atSuccess;
    SetMessageHook([&](const QString &msg, TMessageKind kind) {
        (kind == mkError ? errors : infos) << msg;
        if (msg.contains("successfully installed"))
            atSuccess << logged();
        return 1;
    });
    auto &w = open();
    show(v1);
    w.SpeedButtonInstall->click();
    show(v2);
    installThisVersion("Replace");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_EQ(atSuccess.size(), 2);
    ASSERT_EQ(atSuccess.at(0).size(), 1);
    EXPECT_EQ(atSuccess.at(0).at(0).sha256, FileSha256(v1));
    ASSERT_EQ(atSuccess.at(1).size(), 1);
    EXPECT_EQ(atSuccess.at(1).at(0).sha256, FileSha256(v2));
    EXPECT_EQ(atSuccess.at(1).at(0).target, installed("zv.ttf"));
}

// A second version installed in the same run, under another file name, is
// noticed though fontconfig has not read the font folder again.
TEST_F(InstallCheckWindow, AVersionInstalledInThisRunIsNoticed)
{
    const QString family = QStringLiteral("Zelvar Same Run");
    const QString first = MakeFontVersion(sandbox, "fonts-src/one/first.ttf", family, "Version 1.0", 1.0);
    const QString second = MakeFontVersion(sandbox, "fonts-src/two/second.ttf", family, "Version 2.0", 2.0);
    if (first.isEmpty() || second.isEmpty())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    auto &w = open();
    show(first);
    w.SpeedButtonInstall->click();
    ASSERT_EQ(ReadTestFile(installed("first.ttf")), ReadTestFile(first));
    show(second);
    const QString message = installThisVersion("Cancel");
    EXPECT_EQ(offered, (QStringList{"Beside", "Replace", "Cancel"}));
    EXPECT_TRUE(message.startsWith("Another version of Zelvar Same Run is installed:\n" + installed("first.ttf")))
        << message.toStdString();
    EXPECT_EQ(EntriesOf(sandbox.file("data/fonts")), QStringList{"first.ttf"});
}

// A file whose name is no UTF-8 is logged by its bytes and its hash, and
// taken back.
TEST_F(InstallCheckWindow, AFileNameThatIsNoUtf8IsLoggedAndTakenBack)
{
    const QString made = fontNamed("Zelvar Name Bytes");
    if (made.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QByteArray bytes = ReadTestFile(made);
    const QByteArray raw = QFile::encodeName(fontDir) + "/caf\xe9.ttf";
    ASSERT_EQ(std::rename(QFile::encodeName(made).constData(), raw.constData()), 0);
    const QString file = DecodeFileName(raw);
    const QString target = DecodeFileName(QFile::encodeName(sandbox.file("data/fonts")) + "/caf\xe9.ttf");
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("caf\uFFFD.ttf"));
    ASSERT_EQ(w.ShownFile(), file);
    w.SpeedButtonInstall->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_TRUE(FileOrLinkExists(target));
    const QList<TInstallLogEntry> log = logged();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(EncodeFileName(log.at(0).target), EncodeFileName(target));
    EXPECT_EQ(EncodeFileName(log.at(0).source), raw);
    EXPECT_EQ(log.at(0).sha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    TFormInstalledByZelvar window(&w);
    EXPECT_EQ(window.LabelProblems->text(), "");
    ASSERT_EQ(window.ListInstalled->topLevelItemCount(), 1);
    window.ListInstalled->topLevelItem(0)->setSelected(true);
    window.ButtonRemoveClick();
    EXPECT_EQ(window.RemoveProblems(), "");
    EXPECT_EQ(window.Removed().size(), 1);
    EXPECT_FALSE(FileOrLinkExists(target));
    const QByteArray trashed = QFile::encodeName(sandbox.file("data/Trash/files")) + "/caf\xe9.ttf";
    EXPECT_EQ(FileSha256(DecodeFileName(trashed)), log.at(0).sha256);
    EXPECT_TRUE(logged().isEmpty());
    // The sandbox's own removal goes by Qt's names, which cannot name these.
    ::unlink(trashed.constData());
    ::unlink((QFile::encodeName(sandbox.file("data/Trash/info")) + "/caf\xe9.ttf.trashinfo").constData());
    ::unlink(raw.constData());
}

} // namespace
