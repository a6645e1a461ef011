/*
 * Tests the about window TFormAbout2: the texts it takes from the program file, its layout,
 * closing by keyboard, the visited state of its link and its position over the active window. Most
 * tests write a small program file with a chosen modification time into the sandbox and set it as
 * the application's executable before they build the form, because the form's texts are checked
 * against that name and date. The modal tests queue a zero timer before ShowModal(), so their
 * steps run inside its event loop while the window is up. Each must end in something that closes
 * the window, or ShowModal() would not return.
 */
#include "about/aboutwindow.h"

#include "about/version.h"
#include "controls/linklabel.h"
#include "platform/system/application.h"
#include "platform/widgets/screen.h"
#include "platform/system/shell.h"
#include "platform/system/types.h"
#include "dialogs/messagedialogs.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Until the dialogs unit provides CenterOverActiveForm, this weak stand-in lets
// the test link; the real one replaces it at link time once it exists.
namespace {
bool centringStandInUsed = false;
}
// It stands outside the unnamed namespaces because it needs external linkage and the same
// signature for a strong definition to take its place.
__attribute__((weak)) void CenterOverActiveForm(QWidget *)
{
    centringStandInUsed = true;
}

namespace {

// A program file in the sandbox with a chosen modification time.
QString makeExecutable(const TestSandbox &sandbox, const QString &name, const QDateTime &modified)
{
    // The literal is split because a hex escape takes in every hex digit after it, and the E of
    // "ELF" is one.
    const QString path = sandbox.write(QStringLiteral("bin/") + name, "\x7f" "ELF");
    QFile f(path);
    // setFileTime works only on an open file. The checks are EXPECT and not ASSERT because a fatal
    // assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    return path;
}

class AboutWindow : public testing::Test
{
protected:
    // Pins the global version text, so the expected captions can end in "1.1" whatever version is
    // built.
    void SetUp() override { ProgramVersion = QStringLiteral("1.1"); }
    // The opener is global and may hold references to a test's local variables, so it must not
    // outlive the test.
    void TearDown() override { SetURLOpener({}); }

    TestSandbox sandbox;
};

// Caption, year and mail link come from the program file as the system names it.
struct ExeCase {
    // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores; the file name therefore has its own field.
    const char *name;
    QString exeName;
    int year;
    QString caption;
    QString mailUrl;
};

class AboutWindowTexts : public AboutWindow, public testing::WithParamInterface<ExeCase>
{
};

TEST_P(AboutWindowTexts, ComeFromTheProgramFile)
{
    const ExeCase &c = GetParam();
    // Noon in the middle of June keeps the year the same in any time zone.
    const QString exe =
        makeExecutable(sandbox, c.exeName, QDateTime(QDate(c.year, 6, 15), QTime(12, 0), Qt::LocalTime));
    Application().SetExeName(exe);

    TFormAbout2 form;
    EXPECT_EQ(form.windowTitle(), c.caption);
    EXPECT_EQ(form.LabelCopyR->text(), QStringLiteral("\u00A9 %1 %2").arg(c.year).arg(HolderName));
    EXPECT_EQ(form.QvLblMail->URL(), c.mailUrl);
    EXPECT_EQ(form.QvLblMail->Caption(), ContactMailAddress);
    EXPECT_EQ(form.QvLbl1->Caption(), WebAddress);
    EXPECT_EQ(form.QvLbl1->URL(), WebAddress);
}

// The caption cuts the file name at its first full stop, while the mail subject keeps it whole and
// unencoded: "zel.var.bin" gives "zel" in the caption and "zel.var.bin" in the subject.
INSTANTIATE_TEST_SUITE_P(
    Programs, AboutWindowTexts,
    testing::Values(
        ExeCase{"Zelvar", "zelvar", 2003, "Info about zelvar 1.1", "mailto:zelvar@example.org?subject=zelvar"},
        ExeCase{"WindowsStyleName", "ZELVAR.EXE", 1998, "Info about ZELVAR 1.1",
                "mailto:zelvar@example.org?subject=ZELVAR.EXE"},
        ExeCase{"NameCutAtFirstDot", "zel.var.bin", 2011, "Info about zel 1.1",
                "mailto:zelvar@example.org?subject=zel.var.bin"},
        ExeCase{"SubjectUnencoded", "my zelvar&co", 2020, "Info about my zelvar&co 1.1",
                "mailto:zelvar@example.org?subject=my zelvar&co"}),
    [](const testing::TestParamInfo<ExeCase> &info) { return std::string(info.param.name); });

TEST_F(AboutWindow, YearIsTheProgramFilesNotTheCurrentOne)
{
    // The year is read once, so the file's date and both checks agree even if the test runs across
    // midnight at New Year. One second before the year's end, a year taken in UTC would already be
    // the next one in zones west of Greenwich.
    const int lastYear = QDate::currentDate().year() - 1;
    // The last day of last year, late in the evening local time.
    Application().SetExeName(
        makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime(QDate(lastYear, 12, 31), QTime(23, 59, 59))));
    TFormAbout2 form;
    EXPECT_TRUE(form.LabelCopyR->text().contains(QString::number(lastYear)));
    EXPECT_FALSE(form.LabelCopyR->text().contains(QString::number(lastYear + 1)));
}

TEST_F(AboutWindow, MissingProgramFileLeavesTheYearOut)
{
    // Nothing is written at this path, so there is no modification time to take a year from; the
    // sign and the holder then stand alone.
    Application().SetExeName(sandbox.file(QStringLiteral("bin/gone")));
    TFormAbout2 form;
    EXPECT_EQ(form.LabelCopyR->text(), QStringLiteral("\u00A9 ") + HolderName);
}

TEST_F(AboutWindow, FileDateHasTwoSecondResolution)
{
    // The odd second shows the rounding, which goes down: 4:05:07 is expected back as 4:05:06.
    const QString exe =
        makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 7)));
    EXPECT_EQ(FileDateOf(exe), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    EXPECT_FALSE(FileDateOf(sandbox.file(QStringLiteral("none"))).isValid());
}

TEST_F(AboutWindow, WindowAndControlsAsDesigned)
{
    Application().SetExeName(makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime::currentDateTime()));
    TFormAbout2 form;
    EXPECT_EQ(Tag(&form), 1); // kept out of the window placement file
    EXPECT_EQ(form.size(), QSize(342, 168));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(FormAbout2, &form);

    const QPixmap picture = form.Image2->pixmap();
    EXPECT_EQ(picture.size(), QSize(120, 125));
    EXPECT_EQ(form.Image2->geometry(), QRect(10, 10, 120, 125));

    EXPECT_TRUE(form.LabelInfo->text().isEmpty());
    EXPECT_EQ(form.LabelInfo->geometry(), QRect(140, 75, 201, 46)); // fixed size, not refitted
    // The self-sizing labels fit their captions.
    EXPECT_EQ(form.LabelCopyR->size(), form.LabelCopyR->sizeHint());
    EXPECT_EQ(form.QvLblMail->size(), form.QvLblMail->sizeHint());
    EXPECT_EQ(form.QvLbl1->size(), form.QvLbl1->sizeHint());
    EXPECT_EQ(form.QvLblMail->pos(), QPoint(140, 27));
    EXPECT_EQ(form.QvLbl1->pos(), QPoint(140, 46));

    // Every control lies inside the window.
    for (QWidget *w : form.findChildren<QWidget *>())
        EXPECT_TRUE(form.rect().contains(w->geometry())) << w->objectName().toStdString();

    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(form.BitBtn1->isDefault());
    EXPECT_EQ(form.BitBtn1->geometry(), QRect(193, 140, 75, 25));
}

TEST_F(AboutWindow, RefitFollowsNewCaptionsOfSelfSizingLabelsOnly)
{
    Application().SetExeName(makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime::currentDateTime()));
    TFormAbout2 form;
    form.LabelCopyR->setText(QStringLiteral("\u00A9 a much longer copyright line than before"));
    form.LabelInfo->setText(QStringLiteral("text"));
    // Taken after the new text is set, so the comparison below measures the refit alone.
    const QSize infoSize = form.LabelInfo->size();
    RefitAutoSizeLabels(&form);
    EXPECT_EQ(form.LabelCopyR->size(), form.LabelCopyR->sizeHint());
    EXPECT_EQ(form.LabelInfo->size(), infoSize);
}

// Enter and Esc both press OK, which closes the window with modal result OK.
struct KeyCase {
    const char *name;
    Qt::Key key;
};

class AboutWindowKeys : public AboutWindow, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(AboutWindowKeys, CloseTheWindowThroughOk)
{
    Application().SetExeName(makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime::currentDateTime()));
    TFormAbout2 form;
    int okClicks = 0;
    // Counting clicks shows that the key went through the button; a window closed in another way
    // could give the same modal result.
    QObject::connect(form.BitBtn1, &QPushButton::clicked, [&] { ++okClicks; });
    bool wasVisible = false;
    const Qt::Key key = GetParam().key;
    QTimer::singleShot(0, &form, [&] {
        wasVisible = form.isVisible();
        // The focus widget can be null when the platform has not activated the window; the key
        // then goes to the form itself.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, key);
    });
    // A safety net so that a failure cannot leave the test blocked.
    QTimer::singleShot(5000, &form, [&] { form.done(mrAbort); });
    // If the key does not close the window, the timer above ends this call with mrAbort, and the
    // check for mrOk fails.
    const int result = form.ShowModal();
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(okClicks, 1);
    EXPECT_FALSE(form.isVisible());
}

// Qt has separate codes for the main Return key and the Enter key of the keypad, so both are
// tried.
INSTANTIATE_TEST_SUITE_P(Keys, AboutWindowKeys,
                         testing::Values(KeyCase{"Return", Qt::Key_Return}, KeyCase{"Enter", Qt::Key_Enter},
                                         KeyCase{"Escape", Qt::Key_Escape}),
                         [](const testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(AboutWindow, VisitedLinkStaysVisitedOnTheNextShowing)
{
    Application().SetExeName(makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime::currentDateTime()));
    QStringList opened;
    // Records the address instead of starting a browser, and reports success to the label.
    SetURLOpener([&](const QString &url) {
        opened.append(url);
        return true;
    });
    TFormAbout2 form;
    const TColor unvisited = form.QvLbl1->FontColor();

    QTimer::singleShot(0, &form, [&] {
        QTest::mouseClick(form.QvLbl1, Qt::LeftButton, {}, QPoint(2, 2));
        form.BitBtn1->click();
    });
    form.ShowModal();
    EXPECT_EQ(opened, QStringList{WebAddress});

    // Starts at the unvisited colour, so the checks below fail if the second showing never runs
    // its timer.
    TColor secondShowing = unvisited;
    QTimer::singleShot(0, &form, [&] {
        secondShowing = form.QvLbl1->FontColor();
        form.BitBtn1->click();
    });
    form.ShowModal();
    EXPECT_EQ(secondShowing, form.QvLbl1->FontColorVisited());
    EXPECT_NE(secondShowing, unvisited);
    // The mail link was not clicked and keeps the colour that both links are expected to start
    // with.
    EXPECT_EQ(form.QvLblMail->FontColor(), unvisited);
}

TEST_F(AboutWindow, ShownCentredOverTheActiveWindow)
{
    Application().SetExeName(makeExecutable(sandbox, QStringLiteral("zelvar"), QDateTime::currentDateTime()));
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    // Names the active window outright, so the test does not depend on the window system giving
    // the owner focus.
    Screen().SetActiveFormOverride(&owner, true);
    TFormAbout2 form;
    QPoint centre;
    QTimer::singleShot(0, &form, [&] {
        // Read while the window is up, since it is placed for the showing.
        centre = form.frameGeometry().center();
        form.BitBtn1->click();
    });
    form.ShowModal();
    // Withdrawn before the possible skip below, which returns at once, and before the owner it
    // points to is destroyed.
    Screen().SetActiveFormOverride(nullptr, false);
    if (centringStandInUsed)
        GTEST_SKIP() << "CenterOverActiveForm is not provided by the dialogs unit yet";
    // The distance is the sum of both offsets: 2 pixels across and 2 down pass, 3 and 2 do not.
    // This leaves room for rounding and small frame differences.
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 4);
}

} // namespace
