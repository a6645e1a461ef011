// Installing large font files through the main window: a file no font comes
// near in size is refused, a large one copies under a window with its
// progress and Cancel, its holes kept.
#include "app/mainwindow.h"

#include "installs/installlog.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr qint64 MiB = qint64(1) << 20;

class InstallLarge : public MainWindowFixture
{
protected:
    // DejaVu Sans under a family of the test's own as fonts-src/<as>, made
    // `size` bytes long by a hole at its end (no disk taken), and shown.
    QString showSparseFont(const QString &as, const QString &family, qint64 size)
    {
        const QString file = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), "fonts-src/" + as, family);
        if (file.isEmpty())
            return {};
        QFile f(file);
        EXPECT_TRUE(f.resize(size));
        open();
        browse(fontDir);
        clickFile(as);
        return file;
    }
    QStringList fontFolder() const
    {
        return QDir(sandbox.file("data/fonts")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }
    static qint64 blocksOf(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) : -1;
    }
};

// A sparse file of gigabytes is no font: it is refused when shown, with its
// name and size, before it is read; one that grew so large after it was
// shown is refused when installed, and nothing is copied.
TEST_F(InstallLarge, AFileNoFontComesNearInSizeIsRefused)
{
    const QString huge = showSparseFont(QStringLiteral("huge.ttf"), QStringLiteral("Zelvar Huge"), 4096 * MiB);
    if (huge.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = *form;
    EXPECT_TRUE(w.ShownFile().isEmpty());
    EXPECT_EQ(errors, QStringList{"Error loading font!"});
    EXPECT_EQ(w.StatusBar1->currentMessage(), "Cannot show huge.ttf: it is too large for a font: 4.0 GiB, at most 256 MiB");

    errors.clear();
    const QString grown = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), "fonts-src/grown.ttf",
                                       QStringLiteral("Zelvar Grown"));
    w.RereadFolder();
    clickFile(QStringLiteral("grown.ttf"));
    ASSERT_EQ(w.ShownFile(), grown);
    ASSERT_TRUE(QFile(grown).resize(300 * MiB));
    w.SpeedButtonInstall->click();
    EXPECT_EQ(errors, QStringList{"Installation of font failed!\nCannot install grown.ttf: it is too large for a font: "
                                  "300.0 MiB, at most 256 MiB"});
    EXPECT_TRUE(fontFolder().isEmpty());
    EXPECT_FALSE(w.FontInstalled());
}

// A large file under the limit installs under the progress window; its
// holes stay holes in the copy.
TEST_F(InstallLarge, ASparseFontInstallsWithItsHolesKept)
{
    const QString file = showSparseFont(QStringLiteral("sparse.ttf"), QStringLiteral("Zelvar Sparse"), 40 * MiB);
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    if (blocksOf(file) * 512 >= 40 * MiB)
        GTEST_SKIP() << "this file system keeps no holes";
    auto &w = *form;
    ASSERT_EQ(w.ShownFile(), file);
    bool progressShown = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *d = QApplication::activeModalWidget(); d && d->objectName() == QStringLiteral("WaitDialog"))
            progressShown = true;
    });
    timer.start();
    w.SpeedButtonInstall->click();
    timer.stop();
    EXPECT_TRUE(progressShown);
    const QString target = sandbox.file("data/fonts/sparse.ttf");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(infos, QStringList{"Font Zelvar Sparse\nsuccessfully installed!"});
    EXPECT_EQ(fontFolder(), QStringList{"sparse.ttf"});
    EXPECT_EQ(QFileInfo(target).size(), 40 * MiB);
    EXPECT_LE(blocksOf(target), blocksOf(file) + 64) << "the holes were written out";
    EXPECT_EQ(FileSha256(target), FileSha256(file));
    EXPECT_TRUE(w.FontInstalled());
}

// Cancel in the progress window stops the copy, and so does an end from
// outside (kill -TERM, logout): nothing is left in the font folder, not even
// a part of the file, and no error is shown.
TEST_F(InstallLarge, CancelLeavesNoPartialFile)
{
    struct Case
    {
        const char *name;
        bool fromOutside;
    };
    for (const Case c : {Case{"cancel", false}, Case{"ended from outside", true}}) {
        SCOPED_TRACE(c.name);
        const QString name = c.fromOutside ? QStringLiteral("ended.ttf") : QStringLiteral("cancel.ttf");
        const QString file = showSparseFont(name, c.fromOutside ? QStringLiteral("Zelvar Ended") : QStringLiteral("Zelvar Cancelled"),
                                            40 * MiB);
        if (file.isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed";
        auto &w = *form;
        ASSERT_EQ(w.ShownFile(), file);
        bool cancelled = false;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *d = QApplication::activeModalWidget();
            if (!d || d->objectName() != QStringLiteral("WaitDialog") || cancelled)
                return;
            cancelled = true;
            if (c.fromOutside)
                w.CloseFromOutside();
            else
                d->findChild<QPushButton *>(QStringLiteral("Cancel"))->click();
        });
        timer.start();
        w.SpeedButtonInstall->click();
        timer.stop();
        ASSERT_TRUE(cancelled);
        EXPECT_TRUE(fontFolder().isEmpty()) << fontFolder().join('|').toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_TRUE(infos.isEmpty());
        if (!c.fromOutside)
            EXPECT_EQ(w.StatusBar1->currentMessage(), "The installation was cancelled; nothing was installed.");
        EXPECT_FALSE(w.FontInstalled());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        form.reset();
    }
}

} // namespace
