// Installing a face that fontconfig lists from a system folder (a temporary
// configuration lists a folder of the test's own): the window says so and
// asks, and never touches the installed file.
#include "app/mainwindow.h"

#include "support/childprocess.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class SystemFace : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        installedFile = qEnvironmentVariable("ZELVAR_SYSTEM_FONTS") + QStringLiteral("/system/zs.ttf");
        if (!QFileInfo::exists(installedFile))
            GTEST_SKIP() << "the system font fixture made no font (fontTools or DejaVu Sans missing)";
    }
    // Ctrl+Shift+I, answered by the button `answer`; the message shown.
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
    QString installedFile;
    QStringList offered;
};

TEST_F(SystemFace, ANewerVersionIsInstalledOnlyWhenTheUserSaysSo)
{
    const QString v2 = MakeFontVersion(sandbox, "fonts-src/zs.ttf", "Zelvar System", "Version 2.0", 2.0, {}, {0xE000});
    if (v2.isEmpty())
        GTEST_SKIP() << "fontTools is missing";
    const QByteArray systemBytes = ReadTestFile(installedFile);
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("zs.ttf"));
    // The font system lists the face: it counts as installed.
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());

    QString message = installThisVersion("Cancel");
    EXPECT_EQ(offered, (QStringList{"Install", "Cancel"}));
    EXPECT_TRUE(message.startsWith("Zelvar System is installed in a system folder that Zelvar does not change:\n"
                                   + installedFile))
        << message.toStdString();
    EXPECT_TRUE(message.contains("keeps winning or losing to the new one as fontconfig decides"));
    EXPECT_TRUE(message.contains("This font is the newer one."));
    EXPECT_TRUE(message.contains("U+E000 (1)")) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("data/fonts/zs.ttf")));

    installThisVersion("Install");
    EXPECT_EQ(ReadTestFile(sandbox.file("data/fonts/zs.ttf")), ReadTestFile(v2));
    EXPECT_EQ(ReadTestFile(installedFile), systemBytes);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(infos, QStringList{"Font Zelvar System\nsuccessfully installed!"});
}

TEST_F(SystemFace, TheSameBytesAreOnlyTold)
{
    const QString copy = sandbox.write("fonts-src/same.ttf", ReadTestFile(installedFile));
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("same.ttf"));
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.at(0).startsWith("Zelvar System is already installed:\n" + installedFile))
        << infos.at(0).toStdString();
    EXPECT_TRUE(EntriesOf(sandbox.file("data/fonts")).isEmpty());
}

} // namespace
