#include "dialogs/waitdialog.h"

#include "platform/widgets/gauge.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The work goes on until the window is cancelled, by its button, by Escape
// or by its close box; the window is up and modal while the work runs, and
// its gauge shows the fraction done.
TEST(WaitDialog, EveryWayOfCancellingStopsTheWork)
{
    struct Case
    {
        const char *name;
        std::function<void(TWaitDialog &)> cancel;
    };
    const Case cases[] = {
        {"button", [](TWaitDialog &d) { d.findChild<QPushButton *>(QStringLiteral("Cancel"))->click(); }},
        {"escape", [](TWaitDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](TWaitDialog &d) { d.close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWaitDialog dialog(nullptr, QStringLiteral("Title"), QStringLiteral("Waiting..."), true);
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("Message"))->text(), QStringLiteral("Waiting..."));
        dialog.ShowFraction(0.25);
        EXPECT_TRUE(dialog.GoOn());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(dialog.findChild<TGauge *>(QStringLiteral("Progress"))->Progress(), 25);
        // The cancel arrives as an event while the work pumps them.
        QTimer::singleShot(0, &dialog, [&] { c.cancel(dialog); });
        int steps = 0;
        while (dialog.GoOn() && steps < 1000) {
            QTest::qWait(1);
            ++steps;
        }
        EXPECT_TRUE(dialog.Cancelled());
        EXPECT_LT(steps, 1000);
        EXPECT_FALSE(dialog.GoOn());
    }
}

// Without a gauge the window says what it waits for and offers Cancel only.
TEST(WaitDialog, WithoutProgressThereIsNoGauge)
{
    TWaitDialog dialog(nullptr, QStringLiteral("Title"), QStringLiteral("Waiting..."), false);
    EXPECT_EQ(dialog.findChild<TGauge *>(), nullptr);
    EXPECT_EQ(dialog.findChildren<QPushButton *>().size(), 1);
    dialog.ShowFraction(0.5); // nothing to show it on
    EXPECT_TRUE(dialog.GoOn());
}

} // namespace
