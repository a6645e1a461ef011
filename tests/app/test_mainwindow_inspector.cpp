// The inspector from the main window: its button and Ctrl+I open it on the
// font shown, and it follows the main window from file to file and to an
// installed family, with the main window's sample text.
#include "app/mainwindow.h"

#include "inspector/inspectorwindow.h"
#include "platform/fonts/fontfacade.h"
#include "support/enginefonts.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using InspectorFromMainWindow = MainWindowFixture;

QString InspectedFile(TFormZelvar &w)
{
    return w.Inspector() && w.Inspector()->Face() ? w.Inspector()->Face()->Path() : QString();
}

} // namespace

TEST_F(InspectorFromMainWindow, OpensByButtonOrKeyAndFollowsTheFontShown)
{
    ASSERT_FALSE(EngineFontsDir().isEmpty());
    for (const char *name : {"features.ttf", "variable.ttf"})
        ASSERT_TRUE(QFile::copy(EngineFont(QLatin1String(name)), fontDir + QLatin1Char('/') + QLatin1String(name)));
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("features.ttf"));
    EXPECT_EQ(w.Inspector(), nullptr); // made only when wanted

    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(w.Inspector(), nullptr);
    TFormInspector &inspector = *w.Inspector();
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/features.ttf"));
    EXPECT_EQ(inspector.EditSample->toPlainText(), w.Memo1->toPlainText());
    EXPECT_NE(inspector.FeatureItem(QStringLiteral("ss01")), nullptr);

    // Stepping through the folder: the inspector stays open and follows.
    clickFile(QStringLiteral("variable.ttf"));
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/variable.ttf"));
    EXPECT_EQ(inspector.SliderAxes.size(), 1);

    // The main window's sample text follows too.
    w.Memo1->setPlainText(QStringLiteral("fi"));
    EXPECT_EQ(inspector.EditSample->toPlainText(), QStringLiteral("fi"));

    // Closed, it does not follow; the button opens it again on the font shown.
    inspector.close();
    clickFile(QStringLiteral("features.ttf"));
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/variable.ttf"));
    QTest::mouseClick(w.SpeedButtonInspector, Qt::LeftButton);
    EXPECT_EQ(w.Inspector(), &inspector);
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/features.ttf"));
    EXPECT_EQ(w.SpeedButtonInspector->toolTip(), QStringLiteral("Inspector (Ctrl+I)"));

    // An installed family: the file fontconfig takes for its regular face.
    const QString dejavu = InstalledFamilyFile(QStringLiteral("DejaVu Sans"));
    if (dejavu.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    const auto items = w.ListBoxInstalledFonts->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w.ListBoxInstalledFonts->setCurrentItem(items.first());
    w.ListBoxInstalledFontsClick();
    EXPECT_EQ(InspectedFile(w), dejavu);
    EXPECT_TRUE(inspector.LabelFont->text().startsWith(QStringLiteral("DejaVu Sans")));

    // The program ends with the main window, the inspector open or not.
    EXPECT_FALSE(inspector.testAttribute(Qt::WA_QuitOnClose));
}
