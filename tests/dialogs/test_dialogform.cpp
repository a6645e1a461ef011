// The form of the dialogs built in code: dialog units and centring.
#include "dialogs/dialogform.h"

#include "dialogtest.h"

#include <gtest/gtest.h>


// ---------------------------------------------------------------------------
// Dialog units

TEST(MulDiv, RoundsToNearestAwayFromZero)
{
    // The expected value is a * b / c rounded to nearest, with halves going away from zero. The
    // last row has a product of 10,000,000,000, which does not fit a 32-bit int, so it needs a
    // wider type before the division. A zero divisor gives -1, which can also be a genuine result.
    struct Case { const char *name; int a, b, c, expected; };
    const Case cases[] = {
        {"exact", 8, 13, 8, 13},
        {"rounds up above a half", 5, 7, 4, 9},      // 8.75
        {"rounds down below a half", 1, 5, 4, 1},    // 1.25
        {"half goes up", 1, 6, 4, 2},                // 1.5
        {"negative half goes down", -1, 6, 4, -2},   // -1.5
        {"negative divisor", 10, 3, -4, -8},         // -7.5
        {"zero", 0, 9, 4, 0},
        {"zero divisor", 5, 7, 0, -1},
        {"no overflow in the product", 100000, 100000, 100000, 100000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST(GetAverageCharSize, MeasuresTheLettersOfTheFont)
{
    // In a fixed-pitch font the average of the 52 letters is one letter's advance.
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the family is taken over, so that the pixel size set next decides the measurements.
    QFont font(mono.family());
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    // QFontInfo describes the font really in use, which may be a substitute. Without a fixed pitch
    // the average need not equal the advance of x.
    if (!QFontInfo(font).fixedPitch())
        GTEST_SKIP() << "no fixed-pitch font on this machine";
    const QSize size = GetAverageCharSize(font);
    EXPECT_EQ(size.width(), metrics.horizontalAdvance(QLatin1Char('x')));
    EXPECT_EQ(size.height(), metrics.height());

    // A larger font gives larger units.
    font.setPixelSize(40);
    const QSize large = GetAverageCharSize(font);
    EXPECT_GT(large.width(), size.width());
    EXPECT_GT(large.height(), size.height());
}

// ---------------------------------------------------------------------------
// Centring

TEST_F(DialogTest, CenteringRules)
{
    struct Case
    {
        const char *name;
        QSize screen;
        QRect active; // null: no active form
        QSize control;
        QPoint expected;
        bool overActive; // CenterOverActiveForm, else CenterOnScreen
    };
    const QSize screen(1000, 800);
    const QSize control(200, 100);
    // On screen the free space is halved: (1000 - 200) / 2 = 400. Over a form the halves are taken
    // one by one: 101 + 401 / 2 - 201 / 2 = 101 + 200 - 100 = 201. A right edge of 800 + 200 =
    // 1000 still fits, while 900 + 200 = 1100 falls back to the screen centre. A negative start,
    // such as 20 + 50 - 100 = -30, is replaced by the active form's own left edge, 20.
    const Case cases[] = {
        {"on screen", screen, {}, control, {400, 350}, false},
        {"on screen, larger than the screen", screen, {}, {1200, 900}, {-100, -50}, false},
        {"on screen, halves truncate toward zero", {1001, 801}, {}, {1200, 900}, {-99, -49}, false},
        {"no active form: on screen", screen, {}, control, {400, 350}, true},
        {"over the active form", screen, {100, 100, 400, 300}, control, {200, 200}, true},
        {"odd sizes halve separately", screen, {101, 101, 401, 301}, {201, 101}, {201, 201}, true},
        {"right edge exactly reached", screen, {750, 100, 300, 300}, control, {800, 200}, true},
        {"sticking out right: on screen", screen, {850, 100, 300, 300}, control, {400, 350}, true},
        {"sticking out below: on screen", screen, {100, 700, 400, 200}, control, {400, 350}, true},
        {"starting left of the screen: active form's left", screen, {20, 100, 100, 300}, control, {20, 200}, true},
        {"starting above the screen: active form's top", screen, {100, 10, 400, 60}, control, {200, 10}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Screen().SetSizeOverride(c.screen);
        QWidget active;
        if (!c.active.isNull())
            active.setGeometry(c.active);
        Screen().SetActiveFormOverride(c.active.isNull() ? nullptr : &active, true);
        QWidget window;
        window.resize(c.control);
        // No row expects (5, 5), so a window that was never moved cannot pass.
        window.move(5, 5);
        if (c.overActive)
            CenterOverActiveForm(&window);
        else
            CenterOnScreen(&window);
        EXPECT_EQ(window.pos(), c.expected);
        EXPECT_EQ(window.size(), c.control);
    }
}

TEST_F(DialogTest, MessageFormIsPlacedOverTheActiveForm)
{
    QWidget active;
    active.setGeometry(100, 100, 600, 400);
    Screen().SetActiveFormOverride(&active, true);
    const auto form = Build(QStringLiteral("Placed"));
    // The frame counts towards the centring, so the outer size is used and not the size of the
    // client area.
    const QSize outer = form->frameGeometry().size();
    EXPECT_EQ(form->pos(), QPoint(100 + 300 - outer.width() / 2, 100 + 200 - outer.height() / 2));
    // The place was fixed while building; with this flag set, showing the form would centre it on
    // the screen instead.
    EXPECT_FALSE(form->ScreenCenter());
}

TEST_F(DialogTest, WithoutCenteringOverTheActiveFormDialogsAreCentredWhenShown)
{
    QWidget active;
    // The middle of this form is (100, 100), far from the screen's (512, 384), so the two ways of
    // centring cannot be confused.
    active.setGeometry(0, 0, 200, 200);
    Screen().SetActiveFormOverride(&active, true);
    // Must be cleared before Build, which chooses between placing the form at once and leaving it
    // to be centred when shown. TearDown turns it on again.
    CenterDialogsOverActiveForm = false;
    const auto form = Build(QStringLiteral("Screen centre"));
    EXPECT_TRUE(form->ScreenCenter());
    form->show();
    const QSize outer = form->frameGeometry().size();
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint((1024 - outer.width()) / 2, (768 - outer.height()) / 2));
}

