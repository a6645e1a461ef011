// Every control of the compare window and of the take-back window has an
// accessible name a screen reader can say.
#include "compare/comparewindow.h"
#include "installs/installedwindow.h"

#include "support/enginefonts.h"
#include "support/testsupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds the compare window and the take-back window in three states, shows each and expects the
// helper that lists controls without an accessible name to return an empty list. The table holds
// factories, not windows, so each window is made, shown and destroyed within its own turn of the
// loop. The sandbox and the font paths are declared first because the factories refer to them.
TEST(WindowControls, EveryControlHasAnAccessibleName)
{
    TestSandbox sandbox;
    const QString features = EngineFont(QStringLiteral("features.ttf"));
    const QString variable = EngineFont(QStringLiteral("variable.ttf"));
    struct Window
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Window windows[] = {
        {"compare, empty", [] { return std::make_unique<TFormCompare>(); }},
        {"compare, with features and axes",
         [&] {
             auto w = std::make_unique<TFormCompare>();
             w->AddFile(features);
             w->AddFile(variable);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"installed by Zelvar",
         [&] { return std::make_unique<TFormInstalledByZelvar>(nullptr, sandbox.file(QStringLiteral("installed.log"))); }},
    };
    for (const Window &window : windows) {
        SCOPED_TRACE(window.name);
        const std::unique_ptr<QWidget> w = window.make();
        w->show();
        EXPECT_EQ(ControlsWithoutAccessibleName(w.get()), QStringList());
    }
    // The skip comes after the loop, so the windows are still checked when the fonts could not be
    // made.
    if (features.isEmpty())
        GTEST_SKIP() << "fontTools is missing: the compare window was checked without axes";
}

} // namespace
