// The application object's error display and the file browser controls.
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/widgets/filectrls.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Throws out of its event handler when it gets a user event and leaves other events to QObject, so
// the exception starts in the middle of event delivery.
class Thrower : public QObject
{
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Exception(QStringLiteral("Kann nicht nach /x schreiben"));
        return QObject::event(e);
    }
};

} // namespace

TEST(ApplicationObject, ExceptionReachingTheEventLoopIsShownAndTheProgramGoesOn)
{
    QStringList shown;
    Application().SetExceptionHandler([&](const QString &m) { shown << m; });
    Thrower t;
    // The event queue takes ownership of a posted event, so it has to be allocated on the heap.
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&t);
    // The handler refers to the local list, so it is removed before that list goes out of scope.
    Application().SetExceptionHandler({});
    EXPECT_EQ(shown, QStringList{"Kann nicht nach /x schreiben"});
}

TEST(ApplicationObject, FormsInCreationOrder)
{
    QWidget a, b, c;
    Application().AddForm(&a);
    Application().AddForm(&b);
    // Adding a form a second time neither duplicates nor moves it: once b is removed, the list is
    // a, c, and the first entry is the main form.
    Application().AddForm(&a);
    Application().AddForm(&c);
    Application().RemoveForm(&b);
    EXPECT_EQ(Application().Forms(), (QList<QWidget *>{&a, &c}));
    EXPECT_EQ(Application().MainForm(), &a);
    // The widgets live on the stack while the application object outlives the test, so the
    // remaining pointers are taken out.
    Application().RemoveForm(&a);
    Application().RemoveForm(&c);
}

TEST(FileListBox, ClickThenChangeOnlyForANewIndexAndChangeAfterEveryReRead)
{
    TestSandbox sandbox;
    sandbox.write("d/a.ttf", "x");
    sandbox.write("d/b.TTF", "x");
    sandbox.write("d/c.txt", "x");
    sandbox.write("e/z.ttf", "x");
    TFileListBox list;
    // The mask ignores case: a.ttf and b.TTF both match, c.txt does not, which gives the two rows
    // expected below.
    list.SetMask(QStringLiteral("*.TTF"));
    QStringList log;
    QObject::connect(&list, &TFileListBox::Click, [&] { log << QStringLiteral("click %1").arg(list.ItemIndex()); });
    QObject::connect(&list, &TFileListBox::Change, [&] { log << QStringLiteral("change %1").arg(list.ItemIndex()); });
    list.resize(200, 200);
    list.show();

    list.SetDirectory(sandbox.file("d"));
    ASSERT_EQ(list.count(), 2);
    auto clickRow = [&](int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    };
    clickRow(1);
    clickRow(1);
    clickRow(0);
    EXPECT_EQ(list.FileName(), sandbox.file("d/a.ttf"));
    list.SetDirectory(sandbox.file("e"));
    // Entering d logs "change -1". The first click on row 1 logs a click and a change, the
    // repeated one only a click, and row 0 both again. Entering e resets the index and logs
    // "change -1".
    EXPECT_EQ(log, (QStringList{"change -1", "click 1", "change 1", "click 1", "click 0", "change 0", "change -1"}));
    EXPECT_EQ(list.FileName(), QString());
}

TEST(DirectoryListBox, RefusesADirectoryItCannotListAndStaysWhereItWas)
{
    TestSandbox sandbox;
    QDir().mkpath(sandbox.file("a/b"));
    TDirectoryListBox dirs;
    int changes = 0;
    QObject::connect(&dirs, &TDirectoryListBox::Change, [&] { ++changes; });
    EXPECT_TRUE(dirs.SetDirectory(sandbox.file("a")));
    EXPECT_FALSE(dirs.SetDirectory(sandbox.file("missing")));
    EXPECT_EQ(dirs.Directory(), sandbox.file("a"));
    // Only the successful move signals a change; the refused one stays silent.
    EXPECT_EQ(changes, 1);
    // The path from the root, then the subdirectory.
    EXPECT_EQ(dirs.item(dirs.count() - 1)->text().trimmed(), "b");
}
