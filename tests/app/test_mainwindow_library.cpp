// The font library window from the main window: Ctrl+L opens it (made only
// then), and a face picked there is shown here, inspected and compared.
#include "app/mainwindow.h"

#include "compare/comparewindow.h"
#include "inspector/inspectorwindow.h"
#include "library/library.h"
#include "librarywindow/facelist.h"
#include "librarywindow/librarywindow.h"
#include "support/libraryfonts.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LibraryFromMainWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (LibraryFontsDir().isEmpty())
            GTEST_SKIP() << "fontTools cannot make the test fonts";
        // The library's index lies in the user's cache folder: the sandbox's.
        hadCache_ = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        oldCache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(sandbox.file(QStringLiteral("cache"))));
        folder = sandbox.file(QStringLiteral("library"));
        QDir().mkpath(folder);
        for (const char *name : {"collection.ttc", "names.ttf"})
            ASSERT_TRUE(QFile::copy(LibraryFont(QLatin1String(name)), folder + QLatin1Char('/') + QLatin1String(name)));
        TLibrary library(TLibraryPaths::ForUser());
        library.Open();
        ASSERT_EQ(library.AddFolder(folder), QString());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        if (hadCache_)
            qputenv("XDG_CACHE_HOME", oldCache_);
        else
            qunsetenv("XDG_CACHE_HOME");
    }
    int rowOf(const TFormLibrary &library, const QString &file, int face) const
    {
        for (int row = 0; row < library.Model()->rowCount(); ++row) {
            const TFaceRecord *r = library.Model()->Record(row);
            if (r->path == folder + QLatin1Char('/') + file && r->faceIndex == face)
                return row;
        }
        return -1;
    }

    QString folder;

private:
    bool hadCache_ = false;
    QByteArray oldCache_;
};

TEST_F(LibraryFromMainWindow, CtrlLOpensTheLibraryAndItsFacesShowHere)
{
    auto &w = open();
    w.SetLibraryInstalledFiles([] { return QStringList(); });
    EXPECT_EQ(w.LibraryWindow(), nullptr); // made only when wanted

    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    ASSERT_NE(w.LibraryWindow(), nullptr);
    TFormLibrary &library = *w.LibraryWindow();
    EXPECT_TRUE(library.isVisible());
    EXPECT_FALSE(library.testAttribute(Qt::WA_QuitOnClose));
    QTRY_COMPARE_WITH_TIMEOUT(library.Model()->rowCount(), 3, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!library.Updating(), 60000);

    // A face of a collection picked there: the main window shows that face.
    const QString collection = folder + QStringLiteral("/collection.ttc");
    library.SetCurrentRow(rowOf(library, QStringLiteral("collection.ttc"), 1));
    EXPECT_EQ(w.ShownFile(), collection);
    EXPECT_TRUE(w.ComboBoxFace->isVisible());
    EXPECT_EQ(w.ComboBoxFace->currentData().toInt(), 1);
    // The collection's first face, picked next, is shown too.
    library.SetCurrentRow(rowOf(library, QStringLiteral("collection.ttc"), 0));
    EXPECT_EQ(w.ComboBoxFace->currentData().toInt(), 0);
    library.SetCurrentRow(rowOf(library, QStringLiteral("names.ttf"), 0));
    EXPECT_EQ(w.ShownFile(), folder + QStringLiteral("/names.ttf"));

    // Inspect: the inspector opens on the face.
    library.SetCurrentRow(rowOf(library, QStringLiteral("collection.ttc"), 1));
    QTest::mouseClick(library.ButtonInspect, Qt::LeftButton);
    ASSERT_NE(w.Inspector(), nullptr);
    EXPECT_TRUE(w.Inspector()->isVisible());
    ASSERT_NE(w.Inspector()->Face(), nullptr);
    EXPECT_EQ(w.Inspector()->Face()->Path(), collection);
    EXPECT_EQ(w.Inspector()->Face()->FaceIndex(), 1);

    // Add to compare: the compare window takes that face.
    QTest::mouseClick(library.ButtonCompare, Qt::LeftButton);
    ASSERT_NE(w.CompareWindowIfMade(), nullptr);
    EXPECT_EQ(w.CompareWindowIfMade()->ListFonts->count(), 1);

    // Ctrl+L again raises the same window.
    library.close();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(w.LibraryWindow(), &library);
    EXPECT_TRUE(library.isVisible());
}

} // namespace
