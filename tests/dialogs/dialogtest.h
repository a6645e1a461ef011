#pragma once

// What the dialog tests share: a known screen, recorded help calls, and the
// dialog units, buttons and keys of a dialog.

#include "dialogs/messagedialogs.h"

#include "platform/system/application.h"
#include "platform/widgets/screen.h"
#include "platform/system/strings.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace dialogtest {

// Each test starts with a known screen (1024 x 768, no active form),
// centring over the active form on, no message hook, and help calls
// recorded instead of opening the viewer.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Screen().SetSizeOverride(QSize(1024, 768));
        Screen().SetActiveFormOverride(nullptr, true);
        CenterDialogsOverActiveForm = true;
        SetMessageHook({});
        Application().SetHelpHandler([this](const QString &, int context) { helpCalls.append(context); });
    }

    void TearDown() override
    {
        Screen().SetSizeOverride(QSize());
        Screen().SetActiveFormOverride(nullptr, false);
        CenterDialogsOverActiveForm = true;
        SetMessageHook({});
        Application().SetHelpHandler({});
    }

    QList<int> helpCalls;
};

// Dialog units of a form's font, converted the way the dialogs must do it.
struct Units
{
    int x, y;
    int h(int n) const { return MulDiv(n, x, 4); }
    int v(int n) const { return MulDiv(n, y, 8); }
};

inline Units UnitsOf(const QWidget *form)
{
    const QSize s = GetAverageCharSize(form->font());
    return {s.width(), s.height()};
}

inline std::unique_ptr<TMessageForm> Build(const QString &msg, TMessageKind kind = mkError,
                                    TMessageButtons buttons = ButtonBit(bnOK), TMessageButton def = bnOK,
                                    bool showIcon = true, int fontHeight = 0)
{
    return std::unique_ptr<TMessageForm>(BuildMessageForm(msg, kind, buttons, def, showIcon, fontHeight));
}

inline QList<QPushButton *> Buttons(const QWidget *form)
{
    return form->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
}

inline QStringList NamesOf(const QList<QPushButton *> &buttons)
{
    QStringList names;
    for (const QPushButton *b : buttons)
        names << b->objectName();
    return names;
}

// Sends a key where the user's key would go: the focused control, which
// passes it on to the dialog when it does not use it.
inline void Press(QWidget *dialog, Qt::Key key)
{
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key);
}

inline void ShowActive(QWidget *form)
{
    form->show();
    form->activateWindow();
    (void)QTest::qWaitForWindowActive(form);
}

inline QPushButton *ButtonNamed(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace dialogtest

using namespace dialogtest;
