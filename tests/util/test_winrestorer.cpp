/*
 * Tests how TWinRestorer saves window bounds and states to an INI file and puts them back. Windows
 * come from Make, which also enters them in Application(), the list that SaveAllWindows and
 * RestoreAllWindows work through. A restore compares the stored resx with the screen width: if
 * they agree, the stored placement is used and fitted to the monitors, otherwise windows are
 * centred, each a step further on. Application() and Screen() outlive a test, so the fixture
 * resets them before and after it.
 */
#include "support/testsupport.h"

#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/widgets/screen.h"
#include "util/inifile.h"
#include "util/winrestorer.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The restorer uses the class name as section name, as in [TFormMain]. Q_OBJECT gives each of
// these classes its own Qt class name; without it className() would answer QWidget for them.
class TFormMain : public QWidget
{
    Q_OBJECT
};

class TFormOther : public QWidget
{
    Q_OBJECT
};

class TFormAbout : public QWidget
{
    Q_OBJECT
};

class WinRestorerTest : public ::testing::Test
{
protected:
    TestSandbox box;
    QString file = box.file(QStringLiteral("zelvar.INI"));
    // Owns the windows, while Application() is given plain pointers to them. TearDown runs before
    // the members are destroyed, so forms still in here are taken off the list while they exist.
    std::vector<std::unique_ptr<QWidget>> windows;

    void SetUp() override
    {
        ClearForms();
        Screen().SetSizeOverride(QSize(1000, 800));
    }
    void TearDown() override
    {
        ClearForms();
        Screen().SetSizeOverride(QSize());
    }
    static void ClearForms()
    {
        for (QWidget *w : Application().Forms())
            Application().RemoveForm(w);
    }

    template <class T> T *Make(const QRect &bounds)
    {
        auto w = std::make_unique<T>();
        w->setGeometry(bounds);
        T *raw = w.get();
        Application().AddForm(raw);
        windows.push_back(std::move(w));
        return raw;
    }

    // Opens and ends a TIniFile for each value, so the value is stored before the restorer looks
    // at the file.
    void Store(const QString &section, const QString &key, int value)
    {
        TIniFile ini(file);
        ini.WriteInteger(section, key, value);
    }
    QByteArray FileText() const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(WinRestorerTest, DefaultFileIsTheExecutableNameWithIni)
{
    EXPECT_EQ(TWinRestorer().FileName(), box.exeDir() + QStringLiteral("zelvar.INI"));
    // Just the extension gives way to .INI, with the spelling of the name kept, and a null path
    // counts as none given.
    Application().SetExeName(box.exeDir() + QStringLiteral("Zelvar.bin"));
    EXPECT_EQ(TWinRestorer(QString()).FileName(), box.exeDir() + QStringLiteral("Zelvar.INI"));
    EXPECT_EQ(TWinRestorer(file).FileName(), file);
}

TEST_F(WinRestorerTest, FirstStartCentresInNormalState)
{
    QWidget *main = Make<TFormMain>(QRect(5, 5, 400, 300));
    main->setWindowState(Qt::WindowMaximized);
    TWinRestorer r(file);
    r.RestoreAllWindows();
    EXPECT_EQ(main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowNoState);
    const QRect outer = main->frameGeometry();
    // Centred by the outer size, including a frame if there is one. For 400 by 300 without a frame
    // this is (300, 250).
    EXPECT_EQ(outer.topLeft(), QPoint((1000 - outer.width()) / 2, (800 - outer.height()) / 2));
    EXPECT_EQ(main->size(), QSize(400, 300));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(WinRestorerTest, OtherScreenWidthCascadesAndWraps)
{
    // 1280 differs from the screen width of 1000, so the stored Left of 1 is ignored.
    Store(QStringLiteral("display"), QStringLiteral("resx"), 1280);
    Store(QStringLiteral("TFormMain"), QStringLiteral("Left"), 1);
    QWidget *a = Make<TFormMain>(QRect(0, 0, 400, 300));
    QWidget *b = Make<TFormOther>(QRect(0, 0, 200, 100));
    QWidget *c = Make<TFormOther>(QRect(0, 0, 200, 100));
    TWinRestorer r(file);
    r.RestoreAllWindows();
    // The first window is centred: (1000 - 400) / 2 = 300 and (800 - 300) / 2 = 250. Each window
    // then adds 20 to the x offset and 16 to the y offset for the next one.
    EXPECT_EQ(a->frameGeometry(), QRect(300, 250, 400, 300));
    EXPECT_EQ(b->frameGeometry(), QRect(400 + 20, 350 + 16, 200, 100));
    EXPECT_EQ(c->frameGeometry(), QRect(400 + 40, 350 + 32, 200, 100));
    EXPECT_EQ(r.OffsetX(), 60);
    EXPECT_EQ(r.OffsetY(), 48);
    // After 50 windows the offsets come round to 0.
    for (int i = 3; i < 50; ++i)
        r.RestoreWin(c);
    // 50 steps of 20 make 1000 and 50 steps of 16 make 800, the screen's width and height.
    EXPECT_EQ(r.OffsetX(), 0);
    EXPECT_EQ(r.OffsetY(), 0);
    // A new round starts at the centre again.
    r.RestoreAllWindows();
    EXPECT_EQ(a->frameGeometry(), QRect(300, 250, 400, 300));
}

TEST_F(WinRestorerTest, HeightChangeAloneKeepsThePlacement)
{
    Store(QStringLiteral("display"), QStringLiteral("resx"), 1000);
    Store(QStringLiteral("TFormMain"), QStringLiteral("Left"), 7);
    QWidget *a = Make<TFormMain>(QRect(0, 0, 400, 300));
    Screen().SetSizeOverride(QSize(1000, 600));
    TWinRestorer(file).RestoreAllWindows();
    // Top, Width and Height are not stored, so the window's own values 0, 400 and 300 stand in for
    // them.
    EXPECT_EQ(a->frameGeometry(), QRect(7, 0, 400, 300));
}

// A placement wholly off every monitor (one removed since) comes back onto
// the nearest monitor; one that still shows a part of itself stays as it was.
TEST_F(WinRestorerTest, PlacementOffEveryMonitorComesBackOntoTheNearest)
{
    const QList<QRect> one = {QRect(0, 0, 1000, 800)};
    const QList<QRect> two = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    // The position moves until 400 by 300 fits on the chosen monitor: x 5000 becomes 1000 - 400 =
    // 600, y 2000 becomes 800 - 300 = 500, and negative values become 0. At x 700, 300 columns lie
    // on the first monitor and 100 on the second, so the first is chosen.
    const struct { const char *name; QList<QRect> monitors; QPoint stored; QPoint restored; } cases[] = {
        {"right of the screen", one, {5000, 300}, {600, 300}},
        {"above and left", one, {-900, -700}, {0, 0}},
        {"below", one, {100, 2000}, {100, 500}},
        {"partly on the screen", one, {900, 700}, {600, 500}},
        {"across two monitors, mostly on the first", two, {700, 100}, {600, 100}},
        {"on the second monitor", two, {1500, 100}, {1500, 100}},
        {"right of the second monitor", two, {2500, 100}, {1600, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Screen().SetMonitorsOverride(c.monitors);
        QFile::remove(file);
        // The size of 1000 by 800 from SetUp still holds, so this width matches in the cases with
        // two monitors too.
        Store(QStringLiteral("display"), QStringLiteral("resx"), 1000);
        Store(QStringLiteral("TFormMain"), QStringLiteral("Left"), c.stored.x());
        Store(QStringLiteral("TFormMain"), QStringLiteral("Top"), c.stored.y());
        Store(QStringLiteral("TFormMain"), QStringLiteral("Width"), 400);
        Store(QStringLiteral("TFormMain"), QStringLiteral("Height"), 300);
        QWidget *a = Make<TFormMain>(QRect(0, 0, 400, 300));
        TWinRestorer(file).RestoreAllWindows();
        EXPECT_EQ(a->frameGeometry(), QRect(c.restored, QSize(400, 300)));
        ClearForms();
        windows.clear();
    }
    Screen().SetMonitorsOverride({});
}

// Whatever a placement file holds, the window comes back within the screen,
// between its own minimum size and the screen's size, in any state.
TEST_F(WinRestorerTest, ExtremePlacementsComeBackWithinTheScreen)
{
    Screen().SetMonitorsOverride({QRect(0, 0, 1000, 800)});
    const int big = 2147483647, small = -2147483647 - 1;
    // The size is limited before the position: a height of -5 grows to the minimum of 100, and the
    // top then ends at 800 - 100 = 700. A width of 2147483647 shrinks to 1000, which leaves 0 as
    // the left edge.
    const struct { const char *name; int left, top, width, height, state; QRect restored; } cases[] = {
        {"far below with a negative height", 100, big, 400, -5, 0, {100, 700, 400, 100}},
        {"minimised with huge values", big, big, big, big, 1, {0, 0, 1000, 800}},
        {"as wide as an int", 50, 60, big, 300, 0, {0, 60, 1000, 300}},
        {"smallest values", small, small, small, small, 0, {0, 0, 400, 300}}, // read as no value: the size kept
        {"smaller than the window may be", 10, 10, 5, 5, 0, {10, 10, 200, 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        Store(QStringLiteral("display"), QStringLiteral("resx"), 1000);
        Store(QStringLiteral("TFormMain"), QStringLiteral("Left"), c.left);
        Store(QStringLiteral("TFormMain"), QStringLiteral("Top"), c.top);
        Store(QStringLiteral("TFormMain"), QStringLiteral("Width"), c.width);
        Store(QStringLiteral("TFormMain"), QStringLiteral("Height"), c.height);
        Store(QStringLiteral("TFormMain"), QStringLiteral("WindowState"), c.state);
        QWidget *a = Make<TFormMain>(QRect(0, 0, 400, 300));
        a->setMinimumSize(200, 100);
        TWinRestorer(file).RestoreAllWindows();
        EXPECT_EQ(QRect(a->pos(), a->size()), c.restored);
        ClearForms();
        windows.clear();
    }
    Screen().SetMonitorsOverride({});
}

TEST_F(WinRestorerTest, SavedPlacementComesBack)
{
    QWidget *main = Make<TFormMain>(QRect(10, 20, 640, 480));
    main->setWindowState(Qt::WindowMaximized);
    TWinRestorer(file).SaveAllWindows();
    // Maximizing may change the geometry, so the expected numbers come from the window itself. In
    // Qt pos() includes a frame and size() does not, and this is the pair that is stored. The
    // maximized state is stored as 2.
    const QRect saved(main->pos(), main->size());
    EXPECT_EQ(FileText(), QStringLiteral("[display]\nresx=1000\n"
                                         "[TFormMain]\nWidth=%1\nHeight=%2\nTop=%3\nLeft=%4\nWindowState=2\n")
                              .arg(saved.width()).arg(saved.height()).arg(saved.top()).arg(saved.left()).toUtf8());
    windows.clear();
    QWidget *again = Make<TFormMain>(QRect(0, 0, 100, 100));
    TWinRestorer(file).RestoreAllWindows();
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(QRect(again->pos(), again->size()), saved);
}

TEST_F(WinRestorerTest, RepeatedRunsDoNotMoveOrGrowTheWindow)
{
    QWidget *first = Make<TFormMain>(QRect(100, 120, 500, 400));
    first->show();
    TWinRestorer(file).SaveAllWindows();
    const QByteArray saved = FileText();
    for (int run = 0; run < 3; ++run) {
        windows.clear();
        // Starts at another place and size, so a restore that did nothing would change the file. A
        // frame counted wrongly would add up from run to run.
        QWidget *next = Make<TFormMain>(QRect(0, 0, 200, 200));
        TWinRestorer r(file);
        r.RestoreAllWindows();
        next->show();
        r.SaveAllWindows();
        EXPECT_EQ(FileText(), saved) << "run " << run;
    }
}

TEST_F(WinRestorerTest, UnknownStateLeavesTheStateButAppliesTheBounds)
{
    Store(QStringLiteral("display"), QStringLiteral("resx"), 1000);
    for (auto [key, value] : {std::pair{"Width", 300}, {"Height", 200}, {"Top", 40}, {"Left", 50}, {"WindowState", 7}})
        Store(QStringLiteral("TFormMain"), QString::fromLatin1(key), value);
    QWidget *main = Make<TFormMain>(QRect(0, 0, 100, 100));
    // Minimized beforehand, because 7 must leave this state alone rather than set the normal one.
    main->setWindowState(Qt::WindowMinimized);
    TWinRestorer(file).RestoreAllWindows();
    EXPECT_TRUE(main->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(main->pos(), QPoint(50, 40));
    EXPECT_EQ(main->size(), QSize(300, 200));
}

TEST_F(WinRestorerTest, MissingSectionGivesNormalStateAndKeepsBounds)
{
    // Just the screen width is stored. The state then falls back to normal, whereas the bounds
    // fall back to those the window has.
    Store(QStringLiteral("display"), QStringLiteral("resx"), 1000);
    QWidget *main = Make<TFormMain>(QRect(11, 12, 313, 214));
    main->setWindowState(Qt::WindowMaximized);
    TWinRestorer(file).RestoreAllWindows();
    EXPECT_EQ(main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), Qt::WindowNoState);
    EXPECT_EQ(main->geometry(), QRect(11, 12, 313, 214));
}

TEST_F(WinRestorerTest, TaggedWindowIsNeverWrittenNorMoved)
{
    Make<TFormMain>(QRect(10, 20, 640, 480));
    QWidget *about = Make<TFormAbout>(QRect(3, 4, 200, 150));
    SetTag(about, 1);
    TWinRestorer r(file);
    r.SaveAllWindows();
    EXPECT_FALSE(FileText().contains("TFormAbout"));
    // A width other than 1000 makes the restore centre the windows, which would move the tagged
    // one if it were not skipped.
    Store(QStringLiteral("display"), QStringLiteral("resx"), 1);
    r.RestoreAllWindows();
    EXPECT_EQ(about->frameGeometry(), QRect(3, 4, 200, 150));
    EXPECT_EQ(r.OffsetX(), 20); // only the main window was centred
}

TEST_F(WinRestorerTest, WindowsOfOneClassShareASection)
{
    Make<TFormOther>(QRect(1, 2, 300, 200));
    Make<TFormOther>(QRect(5, 6, 310, 210));
    TWinRestorer(file).SaveAllWindows();
    TIniFile ini(file);
    // The second window overwrote the values of the first: 5 and 310 instead of 1 and 300.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TFormOther"), QStringLiteral("Left"), 0), 5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TFormOther"), QStringLiteral("Width"), 0), 310);
}

TEST_F(WinRestorerTest, WriteFailureIsPassedOn)
{
    Make<TFormMain>(QRect(10, 20, 640, 480));
    const QString bad = box.file(QStringLiteral("missing/zelvar.INI"));
    TWinRestorer r(bad);
    try {
        r.SaveAllWindows();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Kann nicht nach %1 schreiben").arg(bad));
    }
}

TEST_F(WinRestorerTest, OperationsCanBeCalledByName)
{
    QWidget *main = Make<TFormMain>(QRect(0, 0, 400, 300));
    TWinRestorer r(file);
    // invokeMethod returns false for a name the meta-object system does not know, so these methods
    // must stay slots or Q_INVOKABLE.
    EXPECT_TRUE(QMetaObject::invokeMethod(&r, "RestoreAllWindows"));
    EXPECT_EQ(main->frameGeometry().topLeft(), QPoint(300, 250));
    EXPECT_TRUE(QMetaObject::invokeMethod(&r, "SaveWin", Q_ARG(QWidget *, main)));
    // Read while r still exists: a save must not stay pending until the restorer ends.
    EXPECT_TRUE(FileText().contains("[TFormMain]"));
}

} // namespace

#include "test_winrestorer.moc"
