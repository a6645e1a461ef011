// The font library window on a library folder of small fonts made at test
// time: the update off the window's thread and its Cancel, the search field
// and the filter controls that write into it, the faces drawn from their own
// files, the picked face's signals, accessible names and German texts.
#include "librarywindow/facelist.h"
#include "librarywindow/librarywindow.h"
#include "librarywindow/queryterms.h"

#include "platform/system/shell.h"
#include "platform/system/translation.h"
#include "support/libraryfonts.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int UpdateWait = 60000; // ms; generous for a loaded machine

// The fonts of the library folder, and the faces they hold as the tests name
// them (the file's name, "#n" for a later face of a collection).
const char *const FontFiles[] = {"names.ttf",  "hungarian.ttf",  "hungarian-near.ttf", "mono.ttf",
                                 "variable.ttf", "collection.ttc", "truncated.ttf"};
// Eight faces from seven files, since the collection holds two. The order is that of
// QStringList::sort, as listed() gives it. A change to the fonts has to be carried into these
// lists and into the count of faces that the tests expect.
const QStringList AllFaces = {"collection.ttc", "collection.ttc#1", "hungarian-near.ttf", "hungarian.ttf",
                              "mono.ttf",       "names.ttf",        "truncated.ttf",      "variable.ttf"};
// The faces with names (all but the broken one); every name has "Library".
const QStringList NamedFaces = {"collection.ttc", "collection.ttc#1", "hungarian-near.ttf", "hungarian.ttf",
                                "mono.ttf",       "names.ttf",        "variable.ttf"};

// Only the file's name is used, so a font in a subfolder gets the same kind of key as one at the
// top.
QString FaceKey(const TFaceRecord &f)
{
    return QFileInfo(f.path).fileName() + (f.faceIndex ? QStringLiteral("#%1").arg(f.faceIndex) : QString());
}

// Each test gets its own sandbox, font folder and databases, so a test may add, remove or cancel
// without touching the others. The helpers differ in how far they go: open() shows a window on
// whatever the library holds, and openIndexed() adds the folder first and waits for the update.
class LibraryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here also leaves window null, which TearDown copes with.
        if (LibraryFontsDir().isEmpty())
            GTEST_SKIP() << "fontTools cannot make the test fonts";
        folder = sandbox.file(QStringLiteral("fonts"));
        QDir().mkpath(folder);
        for (const char *name : FontFiles)
            ASSERT_TRUE(QFile::copy(LibraryFont(QLatin1String(name)), folder + QLatin1Char('/') + QLatin1String(name)));
        paths.indexFile = sandbox.file(QStringLiteral("cache/library-index.sqlite"));
        paths.userFile = sandbox.file(QStringLiteral("data/library.sqlite"));
        // The launcher is global to the process. While a test runs it notes the folder asked for
        // and opens nothing on the desktop.
        SetFileBrowserLauncher([this](const QString &dir) {
            browsed << dir;
            return true;
        });
    }
    void TearDown() override
    {
        // This has to come before the window goes. A callback still looping on the flag would
        // otherwise never return, and the update it belongs to would never end.
        release = true; // an installed list held back lets go
        window.reset();
        // The function set in SetUp captures this fixture, so it must not outlive it.
        SetFileBrowserLauncher({});
    }

    // The library folder added before the window opens.
    void addFolderBeforehand()
    {
        // The library is a local, gone when the function returns, so it no longer holds the two
        // database files when a window opens them.
        TLibrary library(paths);
        library.Open();
        // AddFolder returns the error as text, empty on success. An ASSERT in a helper ends only
        // the helper, not the test that called it.
        ASSERT_EQ(library.AddFolder(folder), QString());
    }
    // A window on the sandbox's library that indexes no installed fonts.
    TFormLibrary &open()
    {
        window = std::make_unique<TFormLibrary>(paths);
        // Set before show(), so the first update already sees an empty list. Otherwise the fonts
        // of the machine would join the list and every expected count would be off.
        window->SetInstalledFiles([] { return QStringList(); });
        window->show();
        // The reference is good until window is reset, so a test that closes the window must not
        // use it afterwards.
        return *window;
    }
    // Opened, with every face of the folder listed.
    TFormLibrary &openIndexed()
    {
        addFolderBeforehand();
        TFormLibrary &w = open();
        waitForUpdate();
        return w;
    }
    // Returns at once when no update is running, so it is of use only after something has started
    // one.
    void waitForUpdate()
    {
        // The wait keeps the event loop going, which the update needs to report its progress and
        // its end to the window.
        QTRY_VERIFY_WITH_TIMEOUT(!window->Updating(), UpdateWait);
        // One more round of events, for whatever the end of the update left in the queue.
        QCoreApplication::processEvents();
    }
    // The faces listed, in the list's order or sorted.
    QStringList listed(bool sorted = true) const
    {
        QStringList out;
        // Read from the model, so faces scrolled out of view count as well.
        for (int row = 0; row < window->Model()->rowCount(); ++row)
            out << FaceKey(*window->Model()->Record(row));
        if (sorted)
            out.sort();
        return out;
    }
    // The row in the order shown, which changes with the sorting and the search. It is -1 for a
    // face that is not listed, so check it before using it as a row.
    int rowOf(const QString &key) const { return int(listed(false).indexOf(key)); }
    void type(const QString &text)
    {
        // The field is emptied first, so the text replaces what stood there and is not added to
        // it.
        window->EditSearch->clear();
        // QTest types ASCII only; other text is put in as an input method does.
        bool ascii = true;
        // One character outside ASCII sends the whole text the other way, so mixed text is never
        // split between the two.
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(window->EditSearch, text);
        else
            window->EditSearch->insert(text);
    }

    // Declared first and so destroyed last, after the members that use files in it.
    TestSandbox sandbox;
    QString folder;
    TLibraryPaths paths;
    std::unique_ptr<TFormLibrary> window;
    QStringList browsed;
    // Atomic because the callback reads it from the update's thread. It is declared after window
    // and would be destroyed before it, which is one more reason why TearDown closes the window by
    // hand.
    std::atomic<bool> release{false};
};

TEST_F(LibraryWindow, FacesAppearAsTheUpdateReadsThemAndStayInTheIndex)
{
    TFormLibrary &w = open();
    // Nothing was added before the window opened, so the faces counted further down can come only
    // from the AddFolder call.
    EXPECT_EQ(w.Model()->rowCount(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Font library"));
    ASSERT_EQ(w.AddFolder(folder), QString());
    ASSERT_EQ(w.ListFolders->count(), 1);
    // The path is read from the item's data and not from its caption, so the test does not depend
    // on how the folder is displayed.
    EXPECT_EQ(w.ListFolders->item(0)->data(Qt::UserRole).toString(), folder);
    // Waits for the rows themselves and only then for the end of the update.
    QTRY_COMPARE_WITH_TIMEOUT(w.Model()->rowCount(), int(AllFaces.size()), UpdateWait);
    waitForUpdate();
    EXPECT_EQ(listed(), AllFaces);
    EXPECT_EQ(w.LabelCount->text(), QStringLiteral("8 faces"));
    EXPECT_FALSE(w.ButtonCancel->isVisible());
    EXPECT_FALSE(w.LabelNotices->isVisible()) << w.LabelNotices->text().toStdString();
    // Sorted by family: the collection's two faces together, by style.
    const QStringList byFamily = listed(false);
    // Bold must stand directly before Regular. If both were missing the sum would be -1 + 1 = 0
    // against -1, so the check cannot pass on absent faces.
    EXPECT_EQ(byFamily.indexOf("collection.ttc#1") + 1, byFamily.indexOf("collection.ttc")); // Bold, Regular

    // A window opened later lists them from the index at once.
    window.reset();
    // This window is not shown yet and no events have run when its rows are counted, so they can
    // come only from the index file.
    TFormLibrary later(paths);
    later.SetInstalledFiles([] { return QStringList(); });
    EXPECT_EQ(later.Model()->rowCount(), int(AllFaces.size()));

    // A folder removed takes its faces with it.
    later.show();
    // Its own update has to end first, so that the fall to 0 rows is the work of the removal.
    QTRY_VERIFY_WITH_TIMEOUT(!later.Updating(), UpdateWait);
    ASSERT_EQ(later.RemoveFolder(folder), QString());
    EXPECT_EQ(later.ListFolders->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(later.Model()->rowCount(), 0, UpdateWait);
}

TEST_F(LibraryWindow, AFontPutIntoALibraryFolderShowsUpWhileTheWindowIsOpen)
{
    // A folder inside the library folder is watched as well.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/more")));
    // The subfolder is made before the window opens, so it is there from the start and the only
    // change seen later is the new file in it.
    TFormLibrary &w = openIndexed();
    ASSERT_EQ(listed(), AllFaces);
    // Nothing in the test asks for an update after the copy. The window has to notice the file by
    // itself.
    ASSERT_TRUE(QFile::copy(LibraryFont(QStringLiteral("mono-unflagged.ttf")),
                            folder + QStringLiteral("/more/mono-unflagged.ttf")));
    // Well before the update of every minute.
    QTRY_VERIFY_WITH_TIMEOUT(listed().contains(QStringLiteral("mono-unflagged.ttf")), 30000);
    // 8 + 1 = 9 rows. This also shows that the new font was added once and that no earlier face
    // was lost.
    EXPECT_EQ(w.Model()->rowCount(), int(AllFaces.size()) + 1);
}

TEST_F(LibraryWindow, TypingSearchesAndABadQueryShowsWhereAndWhy)
{
    // One window serves all the cases, so each search starts from the results of the one before.
    TFormLibrary &w = openIndexed();
    ASSERT_EQ(listed(), AllFaces);
    const struct
    {
        const char *name, *query;
        QStringList found;
    } cases[] = {
        {"a word of the names", "pair", {"collection.ttc", "collection.ttc#1"}},
        {"a keyword", "mono", {"mono.ttf"}},
        {"a language with its near misses", "lang:hu~", {"hungarian-near.ttf", "hungarian.ttf"}},
        {"broken faces", "broken", {"truncated.ttf"}},
        {"a text to show, searched on a thread", "has:\"őű\"", {"hungarian.ttf"}},
        {"nothing: every face", "", AllFaces},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        type(QString::fromUtf8(c.query));
        // The results are awaited, since a search may end after the typing does. The case with
        // "has:" runs on a thread.
        QTRY_COMPARE(listed(), c.found);
        EXPECT_FALSE(w.LabelQueryError->isVisible());
        // The singular is for exactly one face. The case for "mono" and the one for "broken" reach
        // it.
        EXPECT_EQ(w.LabelCount->text(), c.found.size() == 1 ? QStringLiteral("1 face")
                                                            : QStringLiteral("%1 faces").arg(c.found.size()));
    }

    const struct
    {
        const char *name, *query;
        // The parser counts from 0 and the window from 1: in pair "Sans the quote is at 5 for the
        // parser and the message says 6.
        int position; // as the user counts, from 1
        const char *why;
    } bad[] = {
        {"an unclosed quote", "pair \"Sans", 6, "quote"},
        {"an unknown filter", "pair foo:bar", 6, "foo"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.name);
        // A good query first, which clears the error of the case before and sets the results that
        // must survive the bad one.
        type(QStringLiteral("pair"));
        QTRY_VERIFY(!w.LabelQueryError->isVisible());
        QTRY_COMPARE(listed(), (QStringList{"collection.ttc", "collection.ttc#1"}));
        type(QString::fromUtf8(c.query));
        QTRY_VERIFY(w.LabelQueryError->isVisible());
        const QString error = w.LabelQueryError->text();
        // Only the beginning and one telling word are checked, so the wording in between may
        // change.
        EXPECT_TRUE(error.startsWith(QStringLiteral("At character %1: ").arg(c.position))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
        // The last results stay.
        EXPECT_EQ(listed(), (QStringList{"collection.ttc", "collection.ttc#1"}));
    }
}

// Goes both ways: a control changed by the user rewrites the text in the field, and a text typed
// there sets the controls.
TEST_F(LibraryWindow, FilterControlsWriteTheirTermsIntoTheField)
{
    TFormLibrary &w = openIndexed();
    type(QStringLiteral("library"));
    QTRY_COMPARE(listed(), NamedFaces);
    const int hungarian = w.ComboLanguage->findData(QStringLiteral("hu"));
    // Entry 0 stands for no language, as the off step below uses it, and a missing entry would
    // give -1. Both are ruled out here.
    ASSERT_GT(hungarian, 0);
    EXPECT_TRUE(w.ComboLanguage->itemText(hungarian).startsWith(QStringLiteral("Hungarian")));
    const struct
    {
        const char *name;
        // The first function sets the control and the second takes it back. After the second the
        // field must be as it was before the case, since the next one starts from there.
        std::function<void()> on, off;
        // The complete text of the field. The control's term comes after the word already typed,
        // which must stay as it is.
        const char *text;
        QStringList found;
    } cases[] = {
        {"monospaced", [&] { w.CheckMono->setChecked(true); }, [&] { w.CheckMono->setChecked(false); },
         "library mono", {"mono.ttf"}},
        {"variable", [&] { w.CheckVariable->click(); }, [&] { w.CheckVariable->click(); }, "library variable",
         {"variable.ttf"}},
        {"a language",
         [&] {
             w.ComboLanguage->setCurrentIndex(hungarian);
             // Setting the index from code does not emit activated(), which Qt keeps for a choice
             // made by the user. The test emits it itself to play that part.
             emit w.ComboLanguage->activated(hungarian);
         },
         [&] {
             w.ComboLanguage->setCurrentIndex(0);
             emit w.ComboLanguage->activated(0);
         },
         "library lang:hu", {"hungarian.ttf"}},
        {"a feature",
         [&] {
             QTest::keyClicks(w.EditFeature, QStringLiteral("smcp"));
             // The feature field takes effect on Return, so typing the tag alone is not enough,
             // and emptying it below needs a Return too.
             QTest::keyClick(w.EditFeature, Qt::Key_Return);
         },
         [&] {
             w.EditFeature->selectAll();
             QTest::keyClick(w.EditFeature, Qt::Key_Backspace);
             QTest::keyClick(w.EditFeature, Qt::Key_Return);
         },
         "library feature:smcp", {}},
        {"a kind",
         [&] {
             // Found by its data, "truetype", so the test does not depend on the caption or the
             // order of the entries.
             w.ComboKind->setCurrentIndex(w.ComboKind->findData(QStringLiteral("truetype")));
             emit w.ComboKind->activated(w.ComboKind->currentIndex());
         },
         [&] {
             w.ComboKind->setCurrentIndex(0);
             emit w.ComboKind->activated(0);
         },
         "library kind:truetype", NamedFaces},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.on();
        // The text is compared at once, without a wait: the control has to write it before the
        // call returns. Only the results may come later.
        EXPECT_EQ(w.EditSearch->text(), QString::fromUtf8(c.text));
        QTRY_COMPARE(listed(), c.found);
        c.off();
        EXPECT_EQ(w.EditSearch->text(), QStringLiteral("library"));
    }

    // Near misses too turn the language's term into its near-miss form.
    w.ComboLanguage->setCurrentIndex(hungarian);
    emit w.ComboLanguage->activated(hungarian);
    // Ticked after the language was chosen, so the term already in the field has to be rewritten
    // in place and not added a second time.
    w.CheckNearMiss->setChecked(true);
    EXPECT_EQ(w.EditSearch->text(), QStringLiteral("library lang:hu~"));
    QTRY_COMPARE(listed(), (QStringList{"hungarian-near.ttf", "hungarian.ttf"}));

    // The field is the truth: terms typed there set the controls.
    type(QStringLiteral("Mono lang:hu kind:ttf -variable"));
    // Waits until the controls have followed the field. The checks below then look at the same
    // moment.
    QTRY_VERIFY(w.CheckMono->isChecked());
    // The field holds "-variable", and a negated term must not tick the box that stands for the
    // plain one.
    EXPECT_FALSE(w.CheckVariable->isChecked());
    EXPECT_EQ(w.ComboLanguage->currentData().toString(), QStringLiteral("hu"));
    // Still ticked from the step above, so the plain "lang:hu" has to clear it.
    EXPECT_FALSE(w.CheckNearMiss->isChecked());
    // Typed as "ttf" and shown as "truetype": the control works with the parsed value and not with
    // the spelling.
    EXPECT_EQ(w.ComboKind->currentData().toString(), QStringLiteral("truetype"));
    // Unticking takes the term out as the user wrote it.
    w.CheckMono->setChecked(false);
    // Only "Mono" and its blank are gone. "kind:ttf" must not turn into "kind:truetype", nor may
    // the negated term be lost.
    EXPECT_EQ(w.EditSearch->text(), QStringLiteral("lang:hu kind:ttf -variable"));
}

TEST_F(LibraryWindow, CancelStopsTheUpdateAndTheNextOneGoesOn)
{
    // Added in advance, so the very first update has fonts to read and a Cancel has something to
    // prevent.
    addFolderBeforehand();
    // The installed fonts' list is held back until the Cancel has been clicked.
    std::atomic<bool> asked{false};
    // Built here and not by open(), because that one sets a list that returns at once.
    window = std::make_unique<TFormLibrary>(paths);
    window->SetInstalledFiles([this, &asked] {
        asked = true;
        // Holds the update in a known state for as long as the test needs. This must run on
        // another thread: on the window's own, the test could never get as far as the click.
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return QStringList();
    });
    window->show();
    TFormLibrary &w = *window;
    // From here on the update is known to stand inside the callback, so the checks on the Cancel
    // button and the progress bar cannot come too early or too late.
    QTRY_VERIFY(asked.load());
    EXPECT_TRUE(w.Updating());
    EXPECT_TRUE(w.ButtonCancel->isVisible());
    EXPECT_TRUE(w.ProgressIndex->isVisible());
    // The window answers all the while.
    type(QStringLiteral("pair"));
    // The search runs and finds nothing, since no font has been read yet. A count that changes at
    // all shows that the window still handles its events.
    QTRY_VERIFY(w.LabelCount->text() == QStringLiteral("0 faces"));
    // The click has to come before the release. The other way round the update could finish before
    // the Cancel reached it.
    QTest::mouseClick(w.ButtonCancel, Qt::LeftButton);
    release = true;
    waitForUpdate();
    EXPECT_FALSE(w.ButtonCancel->isVisible());
    EXPECT_TRUE(w.LabelProgress->text().contains(QStringLiteral("cancelled"))) << w.LabelProgress->text().toStdString();
    // The update was stopped before it read a font, so the index holds nothing to list.
    EXPECT_EQ(w.Model()->rowCount(), 0);

    w.UpdateIndex();
    waitForUpdate();
    // Two faces and not eight, because "pair" still stands in the search field and applies to the
    // new faces as well.
    EXPECT_EQ(listed(), (QStringList{"collection.ttc", "collection.ttc#1"}));
    EXPECT_EQ(w.LabelProgress->text(), QStringLiteral("The index is up to date."));
}

TEST_F(LibraryWindow, TheCurrentFaceGoesWhereItIsAsked)
{
    TFormLibrary &w = openIndexed();
    // The spies are set before the first click and count over the whole test, so a signal sent
    // once too often shows up in a later check.
    QSignalSpy picked(&w, &TFormLibrary::FacePicked);
    QSignalSpy inspect(&w, &TFormLibrary::InspectRequested);
    QSignalSpy compare(&w, &TFormLibrary::CompareRequested);
    QSignalSpy install(&w, &TFormLibrary::InstallRequested);
    // No face is current after opening, so there is nothing to inspect yet.
    EXPECT_FALSE(w.ButtonInspect->isEnabled());

    // The second face of a collection is chosen on purpose. With index 0, a signal that dropped
    // the face index would look correct.
    const int row = rowOf(QStringLiteral("collection.ttc#1"));
    ASSERT_GE(row, 0);
    // A row out of view would put the click outside the list, so it is brought into view before
    // its rectangle is asked for.
    w.ListFaces->scrollTo(w.Model()->index(row));
    const QRect rect = w.ListFaces->visualRect(w.Model()->index(row));
    // Item views take the mouse on their viewport, and visualRect() is in its coordinates too.
    QTest::mouseClick(w.ListFaces->viewport(), Qt::LeftButton, {}, rect.center());
    const QString file = folder + QStringLiteral("/collection.ttc");
    // Exactly one signal for one click. It is also fatal, as the next lines read its arguments.
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), file);
    EXPECT_EQ(picked.at(0).at(1).toInt(), 1);

    // The three requests have the same form, a file and a face index, so one loop checks them all.
    const struct
    {
        const char *name;
        QPushButton *button;
        QSignalSpy *spy;
    } actions[] = {
        {"inspect", w.ButtonInspect, &inspect},
        {"compare", w.ButtonCompare, &compare},
        {"install", w.ButtonInstall, &install},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(a.button->isEnabled());
        QTest::mouseClick(a.button, Qt::LeftButton);
        ASSERT_EQ(a.spy->count(), 1);
        EXPECT_EQ(a.spy->at(0).at(0).toString(), file);
        EXPECT_EQ(a.spy->at(0).at(1).toInt(), 1);
    }
    QTest::mouseClick(w.ButtonShowInFolder, Qt::LeftButton);
    // The folder that holds the file is handed over, not the file itself.
    EXPECT_EQ(browsed, QStringList{folder});

    // A search that keeps the face keeps it current, and says nothing new.
    type(QStringLiteral("pair"));
    QTRY_COMPARE(w.Model()->rowCount(), 2);
    // CurrentFace() may be null when nothing is current, so this guards the line below.
    ASSERT_NE(w.CurrentFace(), nullptr);
    EXPECT_EQ(FaceKey(*w.CurrentFace()), QStringLiteral("collection.ttc#1"));
    // The row has moved with the new results, but the face is the same one, so listeners are not
    // told again.
    EXPECT_EQ(picked.count(), 1);
    // A broken face cannot be installed.
    type(QStringLiteral("broken"));
    QTRY_COMPARE(w.Model()->rowCount(), 1);
    w.SetCurrentRow(0);
    EXPECT_EQ(picked.count(), 1); // its row says what is wrong; nothing to show
    // The buttons differ because a file that cannot be read as a font still has a place on disk to
    // be shown.
    EXPECT_FALSE(w.ButtonInstall->isEnabled());
    EXPECT_TRUE(w.ButtonShowInFolder->isEnabled());
}

TEST_F(LibraryWindow, EachFaceIsDrawnFromItsOwnFileOrSaysWhyNot)
{
    // The first window only fills the index. The second one then has its faces from the start, and
    // FacesLoaded() counts its drawings alone.
    openIndexed();
    window.reset();
    // A window too low for every row: only the rows on screen are read.
    window = std::make_unique<TFormLibrary>(paths);
    TFormLibrary &w = *window;
    w.SetInstalledFiles([] { return QStringList(); });
    // The height is chosen to show some rows but not all. The checks below on the number of rows
    // in view notice when it no longer does.
    w.resize(900, 380);
    w.show();
    waitForUpdate();
    // Grabbing makes the list paint, and painting is what reads the font files.
    w.ListFaces->viewport()->grab();
    int onScreen = 0;
    // A row partly in view counts, since it is painted too. Broken faces are left out, because no
    // face is loaded for them.
    for (int row = 0; row < w.Model()->rowCount(); ++row)
        if (w.ListFaces->viewport()->rect().intersects(w.ListFaces->visualRect(w.Model()->index(row))))
            onScreen += !w.Model()->Record(row)->broken;
    // With no row in view, or with all of them, the comparison that follows would say nothing
    // about reading only what is needed.
    ASSERT_GT(onScreen, 0);
    ASSERT_LT(onScreen, int(NamedFaces.size()));
    EXPECT_EQ(w.FacesLoaded(), onScreen);
    // Drawn again, they are not read again.
    w.ListFaces->viewport()->grab();
    EXPECT_EQ(w.FacesLoaded(), onScreen);

    // Room for two faces, so that the third one drawn must push another out.
    TFaceDrawings drawings(2);
    // Returns a copy of the record. The key has to be listed, or the row would be -1.
    const auto record = [&](const QString &key) { return *w.Model()->Record(rowOf(key)); };
    const TFaceRecord names = record(QStringLiteral("names.ttf")), mono = record(QStringLiteral("mono.ttf")),
                      pair = record(QStringLiteral("collection.ttc#1")),
                      broken = record(QStringLiteral("truncated.ttf"));
    const TFaceDrawings::Entry &drawn = drawings.Get(pair, FaceName(pair), 20);
    ASSERT_NE(drawn.shaped, nullptr);
    // Index 1 proves that the second face of the collection was opened and not just the file.
    EXPECT_EQ(drawn.shaped->Face()->FaceIndex(), 1);
    EXPECT_GT(drawn.shaped->Width(), 0);
    const TFaceDrawings::Entry &bad = drawings.Get(broken, FaceName(broken), 20);
    // No shaped text and a reason in its place: this is the pair of values the list relies on to
    // tell a broken face from a drawn one.
    EXPECT_EQ(bad.shaped, nullptr);
    EXPECT_FALSE(bad.problem.isEmpty());
    // The least recently drawn face is let go first.
    drawings.Get(pair, FaceName(pair), 20);
    // The pair was just drawn again without a load, so it counts 1. This makes 2 loads, and mono
    // below makes 3 and pushes out the pair as the one not drawn for longest. The broken face is
    // not counted as a load.
    drawings.Get(names, FaceName(names), 20);
    drawings.Get(mono, FaceName(mono), 20);
    EXPECT_EQ(drawings.Size(), 2);
    EXPECT_EQ(drawings.Loads(), 3);
    // Still held, so the count stays at 3.
    drawings.Get(mono, FaceName(mono), 20);
    EXPECT_EQ(drawings.Loads(), 3);
    // Let go when mono came in, so it has to be read again: 3 + 1 = 4.
    drawings.Get(pair, FaceName(pair), 20);
    EXPECT_EQ(drawings.Loads(), 4);
}

TEST(QueryTerms, ControlsAddAndTakeOutTermsAsWritten)
{
    // These pick the terms to be taken out. They see each term as written, with its quotes and
    // dash, which is how a quoted word can be told from the keyword.
    const auto isMono = [](const QString &t) { return IsKeywordTerm(t, QStringLiteral("mono")); };
    const auto isLang = [](const QString &t) { return IsFilterTerm(t, QStringLiteral("lang")); };
    const struct
    {
        const char *name, *text;
        std::function<bool(const QString &)> drop;
        // The term to put in after the removal, empty when a control is only switched off, and
        // then the whole text expected.
        const char *term, *expected;
    } cases[] = {
        {"added to an empty field", "", isMono, "mono", "mono"},
        {"added after the words", "sans  serif", isMono, "mono", "sans serif mono"},
        {"taken out in any case", "MONO sans", isMono, "", "sans"},
        {"a quoted word stays", "\"mono\" mono", isMono, "", "\"mono\""},
        {"a negated one stays", "-mono", isMono, "", "-mono"},
        {"a quoted phrase with blanks stays whole", "\"a mono b\" lang:hu", isLang, "lang:de", "\"a mono b\" lang:de"},
        {"an escaped quote does not end the phrase", "\"a \\\" mono\" lang:hu~", isLang, "", "\"a \\\" mono\""},
        {"a filter's name alone is a word", "lang lang:hu", isLang, "", "lang"},
        {"colour is also color", "Color", [](const QString &t) { return IsKeywordTerm(t, QStringLiteral("colour")); },
         "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The text is split into terms, those that drop accepts are left out, the new term goes to
        // the end and single blanks join the rest. So "sans  serif" with two blanks comes back as
        // "sans serif mono". A blank or an escaped quote inside quotes must not end a term.
        EXPECT_EQ(ReplaceTerms(QString::fromUtf8(c.text), c.drop, QString::fromUtf8(c.term)), QString::fromUtf8(c.expected));
    }
    // The filter's name is passed without dash or colon, and the plain form must not count as
    // negated.
    EXPECT_TRUE(IsNegatedTerm(QStringLiteral("-lang:hu"), QStringLiteral("lang")));
    EXPECT_FALSE(IsNegatedTerm(QStringLiteral("lang:hu"), QStringLiteral("lang")));
}

TEST_F(LibraryWindow, EveryControlHasAnAccessibleName)
{
    openIndexed();
    // Compared with an empty list and not by size, so a failure prints which controls lack a name.
    EXPECT_EQ(ControlsWithoutAccessibleName(window.get()), QStringList());
}

// Every text of the window that a table could translate, as the window shows
// it: captions, accessible names, tooltips, placeholders.
QStringList WindowTexts(TFormLibrary &w)
{
    // The order is fixed and texts are added even when empty. Two windows in the same state thus
    // give lists that can be compared index by index, with the title first.
    QStringList texts{w.windowTitle(), w.LabelCount->text(), w.LabelProgress->text()};
    for (QWidget *c : w.findChildren<QWidget *>()) {
        texts << c->accessibleName() << c->accessibleDescription() << c->toolTip();
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            texts << b->text();
        if (auto *l = qobject_cast<QLabel *>(c))
            texts << l->text();
    }
    // Entries of a combo box are no widgets and would be missed by the search for children.
    for (QComboBox *box : {w.ComboSort, w.ComboKind})
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    // Only the first entry is a caption of the window itself. The entries after it are the
    // languages and are left out.
    texts << w.ComboLanguage->itemText(0);
    return texts;
}

TEST_F(LibraryWindow, GermanTextsForEveryText)
{
    openIndexed();
    const QStringList english = WindowTexts(*window);
    // The window is closed and built anew after the switch, so that every text is made while
    // German is selected.
    window.reset();
    ASSERT_EQ(SelectLanguage({QStringLiteral("de")}), QStringLiteral("de"));
    window = std::make_unique<TFormLibrary>(paths);
    window->SetInstalledFiles([] { return QStringList(); });
    window->show();
    // Both windows are read after their update has ended, so the labels for the count and the
    // progress say the same thing in both languages.
    waitForUpdate();
    const QStringList german = WindowTexts(*window);
    // The language is global to the process. It is set back before the first check that can end
    // the test, so a failure does not leave the later tests in German.
    UseEnglish();
    EXPECT_EQ(german.first(), QStringLiteral("Schriftbibliothek"));
    // Fatal, as the loop reads both lists by one index. A different length would also mean that
    // unlike texts are compared.
    ASSERT_EQ(german.size(), english.size());
    // Names of formats and the placeholder's query stay as they are.
    const QStringList same{"TrueType", "CFF", "CFF2"};
    for (qsizetype i = 0; i < english.size(); ++i) {
        // Texts without two Latin letters in a row, such as empty ones, have nothing to translate
        // and are passed over. "8 faces" is checked, since its word has to change.
        if (english[i].contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))) && !same.contains(english[i])) {
            EXPECT_NE(german[i], english[i]) << "untranslated: " << english[i].toStdString();
        }
    }
}

} // namespace
