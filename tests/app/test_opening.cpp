// Ways into the main window besides its own browser: a path handed to it
// (command line), drops, the file type choice with OpenType files and
// collections, and a browser that follows the disk.
#include "app/mainwindow.h"

#include "fontres/fontloader.h"
#include "platform/fonts/fontresources.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "platform/widgets/filectrls.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"
#include "util/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A collection of two faces, "Zelvar Face One" and "Zelvar Face Two", made
// from DejaVu Sans with fontTools; empty when either is missing.
QString makeCollection(const TestSandbox &sandbox, const QString &relPath)
{
    const QString one = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("parts/one.ttf"),
                                     QStringLiteral("Zelvar Face One"));
    const QString two = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("parts/two.ttf"),
                                     QStringLiteral("Zelvar Face Two"));
    if (one.isEmpty() || two.isEmpty())
        return {};
    const QString target = sandbox.file(relPath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QProcess p;
    // The Debian python3 that python3-fonttools belongs to, before any other on the path.
    p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "from fontTools.ttLib import TTFont, TTCollection\n"
                            "c = TTCollection()\n"
                            "c.fonts = [TTFont(f) for f in sys.argv[2:]]\n"
                            "c.save(sys.argv[1])\n"),
             target, one, two});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return target;
}

// An OpenType (CFF) font the set-up installs, renamed to a family surely not installed.
QString otfFont(const TestSandbox &sandbox, const QString &relPath)
{
    return CopyFontInto(sandbox, QStringLiteral("NimbusSans-Regular.otf"), relPath, QStringLiteral("Zelvar Open"));
}

// Drags data onto a widget and drops it there, as a desktop's drag does.
bool dropOn(QWidget *target, const QMimeData &data)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QMimeData *urlData(const QString &path)
{
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

QString storedValue(const QString &ini, const char *section, const char *key)
{
    return TIniFile(ini).ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
}

// The text runs of the first page of the last document printed, in order;
// family: the font of the last run.
QStringList pageTexts(QString *family)
{
    QStringList texts;
    std::function<void(const TMetafile &)> collect = [&](const TMetafile &page) {
        for (const TMetaOp &op : page.Operations()) {
            if (op.kind == TMetaOp::Picture && op.picture)
                collect(*op.picture);
            if (op.kind == TMetaOp::Text) {
                texts << op.text;
                *family = op.font.Name();
            }
        }
    };
    const auto &docs = TPrinter::instance().Documents();
    if (!docs.empty() && !docs.back().Pages.empty())
        collect(*docs.back().Pages.front());
    return texts;
}

class Opening : public MainWindowFixture
{
};

} // namespace

// ---- a path handed to the window ------------------------------------------------

TEST_F(Opening, AFileShowsItsFamilySelectedInItsFolder)
{
    // Spaces and non-ASCII letters in the folder and file names.
    const QString file = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"),
                                      QStringLiteral("Schrift ä ü/Meine Schrift é.ttf"), QStringLiteral("Zelvar Test"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    sandbox.write(QStringLiteral("Schrift ä ü/aaa.ttf"), "listed before it");
    auto &w = open();
    ASSERT_TRUE(w.OpenPath(file));
    EXPECT_EQ(w.DirectoryListBox1->Directory(), QFileInfo(file).absolutePath());
    EXPECT_EQ(w.FileListBox1->FileName(), file);
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
    EXPECT_TRUE(w.SpeedButtonInstall->isEnabled());
    EXPECT_EQ(FontLoader->TTFFileNames(), QStringList{file});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    // As after a click: the list's change notification forgot the index.
    EXPECT_EQ(w.LastFileIndex(), -1);
}

TEST_F(Opening, FoldersMissingPathsAndFilesThatAreNoFonts)
{
    sandbox.write(QStringLiteral("folder/x.ttf"), "not a font");
    sandbox.write(QStringLiteral("notes.txt"), "not a font either");
    auto &w = open();
    const QString start = w.DirectoryListBox1->Directory();

    // A folder: the browser shows it, nothing is loaded.
    ASSERT_TRUE(w.OpenPath(sandbox.file(QStringLiteral("folder"))));
    EXPECT_EQ(w.DirectoryListBox1->Directory(), sandbox.file(QStringLiteral("folder")));
    EXPECT_EQ(w.FileListBox1->count(), 1);
    EXPECT_TRUE(w.LabelFontName->text().isEmpty());
    EXPECT_TRUE(errors.isEmpty());

    // A missing path: said in the status line, the browser stays.
    EXPECT_FALSE(w.OpenPath(sandbox.file(QStringLiteral("gone/none.ttf"))));
    EXPECT_TRUE(w.StatusBar1->currentMessage().contains("not found")) << w.StatusBar1->currentMessage().toStdString();
    EXPECT_TRUE(w.StatusBar1->currentMessage().contains(sandbox.file(QStringLiteral("gone/none.ttf"))));
    EXPECT_EQ(w.DirectoryListBox1->Directory(), sandbox.file(QStringLiteral("folder")));
    EXPECT_TRUE(errors.isEmpty());

    // A file that is no font, listed or not: the usual error.
    ASSERT_TRUE(w.OpenPath(sandbox.file(QStringLiteral("folder/x.ttf"))));
    ASSERT_TRUE(w.OpenPath(sandbox.file(QStringLiteral("notes.txt"))));
    EXPECT_EQ(errors, (QStringList{"Error loading font!", "Error loading font!"}));
    EXPECT_TRUE(w.LabelFontName->text().isEmpty());
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    EXPECT_NE(start, w.DirectoryListBox1->Directory());
}

TEST_F(Opening, TheGivenFolderIsRememberedOnlyOnceTheUserWorksInIt)
{
    sandbox.write(QStringLiteral("given/a.ttf"), "x");
    sandbox.write(QStringLiteral("given/sub/b.ttf"), "x");
    const QString ini = sandbox.exeDir() + QStringLiteral("Zelvar.ini");
    const QString given = sandbox.file(QStringLiteral("given"));
    const QString start = QDir::cleanPath(sandbox.exeDir());

    // Opened and left alone: the remembered folder stays.
    open().OpenPath(given);
    closeAndDestroy();
    EXPECT_EQ(storedValue(ini, "options", "dir"), start);

    // A click on a file there makes it the remembered one.
    open().OpenPath(given);
    clickFile(QStringLiteral("a.ttf"));
    closeAndDestroy();
    EXPECT_EQ(storedValue(ini, "options", "dir"), given);

    // So does going on to another folder.
    QFile(ini).remove();
    auto &w = open();
    w.OpenPath(given);
    browse(given + QStringLiteral("/sub"));
    closeAndDestroy();
    EXPECT_EQ(storedValue(ini, "options", "dir"), given + QStringLiteral("/sub"));
}

// ---- drops ---------------------------------------------------------------------------

TEST_F(Opening, DroppedFontOpensWithoutTouchingTheSample)
{
    const QString file = uninstalledFont(QStringLiteral("drop.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    const QString sample = w.Memo1->toPlainText();
    const struct
    {
        const char *name;
        QWidget *target;
    } targets[] = {{"sample", w.Memo1->viewport()},
                   {"file list", w.FileListBox1->viewport()},
                   {"directory list", w.DirectoryListBox1->viewport()},
                   {"window", &w}};
    for (const auto &t : targets) {
        SCOPED_TRACE(t.name);
        w.CheckBoxSelect->click(); // twice: back to the files, the display reset
        w.CheckBoxSelect->click();
        ASSERT_TRUE(w.LabelFontName->text().isEmpty());
        std::unique_ptr<QMimeData> data(urlData(file));
        EXPECT_TRUE(dropOn(t.target, *data));
        EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
        EXPECT_EQ(w.FileListBox1->FileName(), file);
        EXPECT_EQ(w.Memo1->toPlainText(), sample);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

TEST_F(Opening, DroppedFolderIsBrowsedAndTextStillGoesIntoTheSample)
{
    sandbox.write(QStringLiteral("dropped/a.ttf"), "x");
    auto &w = open();
    w.CheckBoxSelect->click(); // the installed list is shown: a drop returns to the files
    std::unique_ptr<QMimeData> folder(urlData(sandbox.file(QStringLiteral("dropped"))));
    EXPECT_TRUE(dropOn(w.Memo1->viewport(), *folder));
    EXPECT_EQ(w.DirectoryListBox1->Directory(), sandbox.file(QStringLiteral("dropped")));
    EXPECT_FALSE(w.CheckBoxSelect->isChecked());
    EXPECT_TRUE(w.FileListBox1->isVisibleTo(&w));

    // Text is the sample's own business.
    w.Memo1->setPlainText(QStringLiteral("sample"));
    QMimeData text;
    text.setText(QStringLiteral("dropped words"));
    EXPECT_TRUE(dropOn(w.Memo1->viewport(), text));
    EXPECT_TRUE(w.Memo1->toPlainText().contains("dropped words")) << w.Memo1->toPlainText().toStdString();
    // A remote address is no path to open.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/font.ttf"))});
    dropOn(w.FileListBox1->viewport(), remote);
    EXPECT_EQ(w.DirectoryListBox1->Directory(), sandbox.file(QStringLiteral("dropped")));
    EXPECT_TRUE(errors.isEmpty());
}

// ---- file types: OpenType and collections ----------------------------------------------

TEST_F(Opening, TrueTypeChoiceHidesOtherFontsAndSaysSo)
{
    if (otfFont(sandbox, QStringLiteral("fonts-src/open.otf")).isEmpty())
        GTEST_SKIP() << "NimbusSans-Regular.otf (fonts-urw-base35) is not installed";
    sandbox.write(QStringLiteral("fonts-src/coll.TTC"), "x");
    sandbox.write(QStringLiteral("fonts-src/readme.txt"), "x");
    auto &w = open();
    EXPECT_EQ(w.ComboBoxFileType->currentIndex(), 0);
    EXPECT_EQ(w.ComboBoxFileType->currentText(), "TrueType fonts (*.ttf)");
    EXPECT_EQ(w.FileListBox1->Mask(), "*.TTF");
    browse(fontDir);
    EXPECT_EQ(w.FileListBox1->count(), 0);
    const QString status = w.StatusBar1->currentMessage();
    EXPECT_TRUE(status.startsWith(fontDir)) << status.toStdString();
    EXPECT_TRUE(status.contains("2 font file")) << status.toStdString();
    EXPECT_TRUE(status.contains("All font files")) << status.toStdString();

    w.ComboBoxFileType->setCurrentIndex(1);
    w.ComboBoxFileTypeChange();
    EXPECT_EQ(w.ComboBoxFileType->currentText(), "All font files (*.ttf *.otf *.ttc *.otc)");
    QStringList shown;
    for (int i = 0; i < w.FileListBox1->count(); ++i)
        shown << w.FileListBox1->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"coll.TTC", "open.otf"}));
    EXPECT_EQ(w.StatusBar1->currentMessage(), fontDir);

    // A folder with a TrueType font says nothing more.
    w.ComboBoxFileType->setCurrentIndex(0);
    w.ComboBoxFileTypeChange();
    sandbox.write(QStringLiteral("fonts-src/a.ttf"), "x");
    browse(sandbox.path());
    browse(fontDir);
    EXPECT_EQ(w.StatusBar1->currentMessage(), fontDir);
}

TEST_F(Opening, OpenTypeFileShowsInstallsAndPrints)
{
    const QString file = otfFont(sandbox, QStringLiteral("fonts-src/open.otf"));
    if (file.isEmpty())
        GTEST_SKIP() << "NimbusSans-Regular.otf (fonts-urw-base35) is not installed";
    CreateFormPreview();
    auto &w = open();
    w.ComboBoxFileType->setCurrentIndex(1);
    w.ComboBoxFileTypeChange();
    browse(fontDir);
    clickFile(QStringLiteral("open.otf"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Open");
    EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(file));
    EXPECT_FALSE(w.ComboBoxFace->isVisibleTo(&w));

    // The printed sheet names the family and uses it.
    QString family;
    const size_t printed = TPrinter::instance().Documents().size();
    QTimer::singleShot(0, [] { FormPreview->QvBtnPrintAllClick(); FormPreview->QvBtnExitClick(); });
    w.SpeedButtonDrucken->click();
    ASSERT_EQ(TPrinter::instance().Documents().size(), printed + 1);
    const QStringList texts = pageTexts(&family);
    // An OpenType font with CFF outlines is named as the kind it is.
    EXPECT_EQ(texts.value(0), "Test print OpenType Font \"Zelvar Open\"");
    EXPECT_EQ(family, RegisteredFaceFamily(file));

    w.SpeedButtonInstall->click();
    EXPECT_TRUE(QFileInfo::exists(w.FontsDir() + QStringLiteral("/open.otf")));
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_EQ(infos, QStringList{"Font Zelvar Open\nsuccessfully installed!"});
    FreeFormPreview();
}

TEST_F(Opening, InstalledOpenTypeFamilySaysSo)
{
    if (CopyFontInto(sandbox, QStringLiteral("NimbusSans-Regular.otf"), QStringLiteral("fonts-src/n.otf")).isEmpty())
        GTEST_SKIP() << "NimbusSans-Regular.otf (fonts-urw-base35) is not installed";
    auto &w = open();
    // Opening an OpenType file lists all font files for the run.
    ASSERT_TRUE(w.OpenPath(fontDir + QStringLiteral("/n.otf")));
    EXPECT_EQ(w.ComboBoxFileType->currentIndex(), 1);
    EXPECT_EQ(w.LabelFontName->text(), "Nimbus Sans");
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    // ... but that is no choice of the user's: nothing is stored.
    closeAndDestroy();
    EXPECT_EQ(storedValue(sandbox.exeDir() + QStringLiteral("Zelvar.ini"), "filetype", "index"), "<none>");
}

// A collection whose first font is damaged shows the first that can be read
// and offers only those.
TEST_F(Opening, CollectionWithADamagedFirstFontOffersTheOthers)
{
    const QString made = makeCollection(sandbox, QStringLiteral("made/pair.ttc"));
    if (made.isEmpty())
        GTEST_SKIP() << "DejaVu Sans or python3-fonttools is not installed";
    QByteArray bytes = ReadTestFile(made);
    ASSERT_GT(bytes.size(), 16);
    // The first font's table directory lies beyond the end of the file.
    qToBigEndian<quint32>(quint32(bytes.size() + 4096), bytes.data() + 12);
    sandbox.write(QStringLiteral("fonts-src/damaged.ttc"), bytes);
    auto &w = open();
    w.ComboBoxFileType->setCurrentIndex(1);
    w.ComboBoxFileTypeChange();
    browse(fontDir);
    clickFile(QStringLiteral("damaged.ttc"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Face Two");
    ASSERT_TRUE(w.ComboBoxFace->isVisibleTo(&w));
    ASSERT_EQ(w.ComboBoxFace->count(), 1);
    EXPECT_EQ(w.ComboBoxFace->itemText(0), "2: Zelvar Face Two Regular");
    EXPECT_EQ(w.ComboBoxFace->currentIndex(), 0);
    EXPECT_EQ(FontLoader->FaceIndexes(), QList<int>{1});
}

TEST_F(Opening, CollectionOffersItsFacesAndInstallsTheWholeFile)
{
    const QString file = makeCollection(sandbox, QStringLiteral("fonts-src/pair.ttc"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans or python3-fonttools is not installed";
    CreateFormPreview();
    auto &w = open();
    w.ComboBoxFileType->setCurrentIndex(1);
    w.ComboBoxFileTypeChange();
    browse(fontDir);
    clickFile(QStringLiteral("pair.ttc"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Face One");
    ASSERT_TRUE(w.ComboBoxFace->isVisibleTo(&w));
    ASSERT_EQ(w.ComboBoxFace->count(), 2);
    EXPECT_EQ(w.ComboBoxFace->itemText(1), "2: Zelvar Face Two Regular");

    w.ComboBoxFace->setCurrentIndex(1);
    w.ComboBoxFaceChange();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Face Two");
    EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(file, 1));
    EXPECT_EQ(w.ComboBoxFace->currentIndex(), 1);
    EXPECT_EQ(FontLoader->TTFFileNames(), QStringList{file});

    const size_t printed = TPrinter::instance().Documents().size();
    QTimer::singleShot(0, [] { FormPreview->QvBtnPrintAllClick(); FormPreview->QvBtnExitClick(); });
    w.SpeedButtonDrucken->click();
    ASSERT_EQ(TPrinter::instance().Documents().size(), printed + 1);
    QString family;
    EXPECT_EQ(pageTexts(&family).value(0), "Test print TrueType Font \"Zelvar Face Two\"");
    EXPECT_EQ(family, RegisteredFaceFamily(file, 1));

    w.SpeedButtonInstall->click();
    QFile source(file), copy(w.FontsDir() + QStringLiteral("/pair.ttc"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), source.readAll());
    EXPECT_EQ(infos, QStringList{"Font Zelvar Face Two\nsuccessfully installed!"});
    EXPECT_TRUE(FontLoader->InstalledFonts().contains("Zelvar Face Two"));

    // Another file hides the chooser again.
    const QString single = uninstalledFont(QStringLiteral("single.ttf"));
    browse(fontDir);
    clickFile(QStringLiteral("single.ttf"));
    EXPECT_FALSE(w.ComboBoxFace->isVisibleTo(&w));
    FreeFormPreview();
}

TEST_F(Opening, FileTypeChoiceIsStoredInItsOwnSectionAndComesBack)
{
    const QString ini = sandbox.exeDir() + QStringLiteral("Zelvar.ini");
    // A run without a choice leaves no trace of it.
    open();
    closeAndDestroy();
    EXPECT_EQ(storedValue(ini, "filetype", "index"), "<none>");

    auto &w = open();
    w.ComboBoxFileType->setCurrentIndex(1);
    w.ComboBoxFileTypeChange();
    closeAndDestroy();
    EXPECT_EQ(storedValue(ini, "filetype", "index"), "1");

    auto &again = open();
    EXPECT_EQ(again.ComboBoxFileType->currentIndex(), 1);
    EXPECT_EQ(again.FileListBox1->Mask(), "*.ttf;*.otf;*.ttc;*.otc");
    EXPECT_TRUE(FontLoader->AllFontFiles());
    again.ComboBoxFileType->setCurrentIndex(0);
    again.ComboBoxFileTypeChange();
    closeAndDestroy();
    EXPECT_EQ(storedValue(ini, "filetype", "index"), "0");

    // A damaged value falls back to TrueType.
    TIniFile(ini).WriteString(QStringLiteral("filetype"), QStringLiteral("index"), QStringLiteral("7"));
    EXPECT_EQ(open().ComboBoxFileType->currentIndex(), 0);
    EXPECT_FALSE(FontLoader->AllFontFiles());
}

// ---- the browser ---------------------------------------------------------------------------

TEST_F(Opening, ShownFolderFollowsTheDisk)
{
    const QString font = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (font.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    sandbox.write(QStringLiteral("fonts-src/b.ttf"), "x");
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("b.ttf"));
    errors.clear();
    ASSERT_EQ(w.FileListBox1->count(), 1);

    // A font saved into the folder appears; the selected file stays selected.
    ASSERT_TRUE(QFile::copy(font, fontDir + QStringLiteral("/a.ttf")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.FileListBox1->count() == 2; }, 10000));
    EXPECT_EQ(w.FileListBox1->item(0)->text(), "a.ttf");
    EXPECT_EQ(w.FileListBox1->FileName(), fontDir + QStringLiteral("/b.ttf"));
    // Other files do not matter; a removed font disappears.
    sandbox.write(QStringLiteral("fonts-src/notes.txt"), "x");
    ASSERT_TRUE(QFile::remove(fontDir + QStringLiteral("/a.ttf")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.FileListBox1->count() == 1; }, 10000));
    EXPECT_EQ(w.FileListBox1->item(0)->text(), "b.ttf");
    EXPECT_TRUE(errors.isEmpty());

    // The folder left is no longer followed.
    browse(sandbox.path());
    const int shown = w.FileListBox1->count();
    sandbox.write(QStringLiteral("fonts-src/c.ttf"), "x");
    QTest::qWait(3 * TFileListBox::FollowDelayMs);
    EXPECT_EQ(w.FileListBox1->count(), shown);
    EXPECT_EQ(w.FileListBox1->Directory(), sandbox.path());
}

TEST_F(Opening, DirectoryListFindsTypedNamesAndEntersHiddenFolders)
{
    for (const char *dir : {"base/alpha", "base/upper", "base/.fonts", "base/Zeta"})
        QDir().mkpath(sandbox.file(QLatin1String(dir)));
    sandbox.write(QStringLiteral("base/.fonts/seen.ttf"), "x");
    sandbox.write(QStringLiteral("base/.fonts/.hidden.ttf"), "x");
    auto &w = open();
    browse(sandbox.file(QStringLiteral("base")));
    auto *list = w.DirectoryListBox1;

    // Names are the entries' texts; the depth is drawn, not typed.
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    EXPECT_EQ(names.mid(names.size() - 4), (QStringList{"alpha", "upper", "Zeta", ".fonts"}));
    for (const QString &n : names)
        EXPECT_FALSE(n.startsWith(' ')) << n.toStdString();

    list->setFocus();
    const struct
    {
        const char *typed;
        const char *found;
    } searches[] = {{"u", "upper"}, {"z", "Zeta"}, {".", ".fonts"}};
    for (const auto &s : searches) {
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not a longer one
        QTest::keyClicks(list, QLatin1String(s.typed));
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), QLatin1String(s.found)) << s.typed;
    }
    // Enter opens the hidden folder; its hidden files stay hidden.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(list->Directory(), sandbox.file(QStringLiteral("base/.fonts")));
    ASSERT_EQ(w.FileListBox1->count(), 1);
    EXPECT_EQ(w.FileListBox1->item(0)->text(), "seen.ttf");
}

TEST_F(Opening, ListsAndSampleGrowWithTheWindow)
{
    auto &w = open();
    EXPECT_EQ(w.minimumSize(), QSize(502, 422));
    const QSize dirList = w.DirectoryListBox1->size(), fileList = w.FileListBox1->size(), memo = w.Memo1->size();
    const int labelX = w.LabelFontName->x();
    w.resize(802, 722);
    QApplication::processEvents();
    EXPECT_GT(w.DirectoryListBox1->height(), dirList.height());
    EXPECT_GT(w.DirectoryListBox1->width(), dirList.width());
    EXPECT_GT(w.FileListBox1->height(), fileList.height());
    EXPECT_GT(w.FileListBox1->width(), fileList.width());
    EXPECT_GT(w.Memo1->height(), memo.height());
    EXPECT_GT(w.Memo1->width(), memo.width());
    EXPECT_GT(w.LabelFontName->x(), labelX);
    // Nothing overlaps: the file list starts right of the directory list,
    // the labels right of the file list, all inside the window.
    EXPECT_LT(w.DirectoryListBox1->geometry().right(), w.FileListBox1->x());
    EXPECT_LT(w.FileListBox1->geometry().right(), w.LabelFontName->x());
    EXPECT_LE(w.CheckBoxSelect->geometry().right(), w.Panel2->width());
    // Back to the designed size, the designed places come back.
    w.resize(502, 422);
    QApplication::processEvents();
    EXPECT_EQ(w.DirectoryListBox1->size(), dirList);
    EXPECT_EQ(w.LabelFontName->x(), labelX);
}

TEST_F(Opening, FolderThatCannotBeOpenedSaysSo)
{
    const QString locked = sandbox.file(QStringLiteral("locked"));
    const QString gone = sandbox.file(QStringLiteral("gone"));
    QDir().mkpath(locked);
    QDir().mkpath(gone);
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // Permissions do not bind a user with every right (root).
    const bool lockedBinds = QDir(locked).entryList().isEmpty();
    auto &w = open();
    browse(sandbox.path());
    const struct
    {
        const char *name;
        QString path;
        const char *says;
    } rows[] = {{"locked", locked, "it cannot be read"}, {"gone", gone, "it is gone"}};
    QDir(gone).removeRecursively(); // removed after the list showed it
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.path == locked && !lockedBinds)
            continue;
        const auto items = w.DirectoryListBox1->findItems(QLatin1String(r.name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        w.DirectoryListBox1->setCurrentItem(items.first());
        QTest::keyClick(w.DirectoryListBox1, Qt::Key_Return);
        EXPECT_EQ(w.DirectoryListBox1->Directory(), sandbox.path());
        const QString status = w.StatusBar1->currentMessage();
        EXPECT_TRUE(status.contains(QLatin1String(r.says))) << status.toStdString();
        EXPECT_TRUE(status.contains(r.path)) << status.toStdString();
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
