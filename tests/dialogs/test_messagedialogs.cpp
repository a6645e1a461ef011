// The message dialogs: layout, kinds and buttons, modal results, I/O error texts.
#include "dialogs/messagedialogs.h"

#include "dialogtest.h"

#include <gtest/gtest.h>


// ---------------------------------------------------------------------------
// Message dialog layout

namespace {

// One row of the layout table: the fields from msg to fontHeight are the arguments for Build, the
// last two are what the form must then contain.
struct LayoutCase
{
    const char *name;
    QString msg;
    TMessageKind kind;
    TMessageButtons buttons;
    TMessageButton def;
    bool showIcon;
    int fontHeight;
    QStringList buttonNames; // in creation (and tab) order
    // Whether an icon is expected, which is not the same as showIcon: a custom kind asks for one
    // and gets none.
    bool icon;
};

// Checks the arithmetic of the layout against the measured text (the
// label's size) and the dialog units of the form's font.
void ExpectMessageLayout(const TMessageForm &form, const LayoutCase &c)
{
    const Units u = UnitsOf(&form);
    const auto *label = form.findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    const int tw = label->width();
    const int th = label->height();
    // The icon is 32 pixels whatever the font, while the gap of 10 beside it is in dialog units
    // and grows with the font.
    const int cw = c.icon ? tw + 32 + u.h(10) : tw;
    const int ch = c.icon ? std::max(th, 32) : th;
    const int n = int(c.buttonNames.size());
    // Each button and gap is rounded to pixels before it is multiplied. With a character width of
    // 7, three buttons take 3 * 88 + 2 * 7 = 278 pixels, while converting 158 units in one go
    // would give 277. No buttons make a row of 0, not a negative gap.
    const int row = n > 0 ? n * u.h(50) + (n - 1) * u.h(4) : 0;

    // The wider of content and button row decides, with a margin of 8 units on both sides.
    EXPECT_EQ(form.width(), std::max(cw, row) + 2 * u.h(8));
    // Button height, gap above the buttons and two margins. The same sum holds for a form without
    // buttons, so the space of the row is kept there too.
    EXPECT_EQ(form.height(), ch + u.v(14) + u.v(10) + 2 * u.v(8));
    // Without an icon cw equals tw and the text starts at the margin; with one, the difference is
    // the icon plus its gap.
    EXPECT_EQ(label->pos(), QPoint(cw - tw + u.h(8), u.v(8)));
    EXPECT_TRUE(label->wordWrap());
    // The label's rectangle holds its whole text.
    EXPECT_LE(label->heightForWidth(tw), th);

    const auto *image = form.findChild<QLabel *>(QStringLiteral("Image_Qv1"));
    // A missing icon is reported here without ending the test, so the geometry check needs its own
    // guard.
    EXPECT_EQ(image != nullptr, c.icon);
    if (image)
        EXPECT_EQ(image->geometry(), QRect(u.h(8), u.v(8), 32, 32));

    const QList<QPushButton *> buttons = Buttons(&form);
    EXPECT_EQ(NamesOf(buttons), c.buttonNames);
    // The row is centred in the whole form, so it starts at the left margin only when it is as
    // wide as the content or wider, give or take the rounding.
    int x = (form.width() - row) / 2;
    for (const QPushButton *b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->geometry(), QRect(x, ch + u.v(8) + u.v(10), u.h(50), u.v(14)));
        // Steps by the same rounded pixel amounts that make up row, so the last button ends
        // exactly where the row does.
        x += u.h(50) + u.h(4);
    }
}

} // namespace

TEST_F(DialogTest, MessageFormLayout)
{
    // The creation order of the full set; rows with fewer buttons keep this order, whatever the
    // order in which their bits are combined.
    const QStringList all = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "Help"};
    // 0x1FF sets bits 0 to 8, one for each of the nine names above. 0xFE00 sets bits 9 to 15,
    // which must add no button, so that row expects OK alone.
    const LayoutCase cases[] = {
        {"error box", "File not found", mkError, ButtonBit(bnOK), bnOK, true, 0, {"OK"}, true},
        {"confirmation", "Save the changes?", mkConfirmation,
         ButtonBit(bnYes) | ButtonBit(bnNo) | ButtonBit(bnCancel), bnYes, true, 0, {"Yes", "No", "Cancel"}, true},
        {"every button, row wider than the text", "Hm", mkWarning, 0x1FF, bnOK, true, 0, all, true},
        {"no icon asked", "Done.", mkInformation, ButtonBit(bnOK), bnOK, false, 0, {"OK"}, false},
        {"custom kind never has an icon", "Custom", mkCustom, ButtonBit(bnOK), bnOK, true, 0, {"OK"}, false},
        {"empty message", "", mkError, ButtonBit(bnOK), bnOK, false, 0, {"OK"}, false},
        {"no buttons", "Nothing to press", mkInformation, 0, bnOK, true, 0, {}, true},
        {"bits above 8 mean nothing", "Only OK", mkError, TMessageButtons(0xFE00 | ButtonBit(bnOK)), bnOK, true, 0,
         {"OK"}, true},
        {"font height 20", "A larger text\nin two lines", mkWarning, ButtonBit(bnYes) | ButtonBit(bnNo), bnNo, true,
         20, {"Yes", "No"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = Build(c.msg, c.kind, c.buttons, c.def, c.showIcon, c.fontHeight);
        ExpectMessageLayout(*form, c);
    }
}

TEST_F(DialogTest, EmptyMessageLeavesTheButtonRowToDecideTheWidth)
{
    const auto form = Build(QString(), mkError, ButtonBit(bnOK), bnOK, false);
    const Units u = UnitsOf(form.get());
    const auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    // The label exists even for an empty message, so code that looks it up need not expect null.
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(form->width(), u.h(50) + 2 * u.h(8));
}

TEST_F(DialogTest, ShortTextBesideTheIconTakesTheIconsHeight)
{
    const auto form = Build(QStringLiteral("Short"));
    const Units u = UnitsOf(form.get());
    const auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    // The case needs a text lower than the icon. From 32 pixels up the label would set the height
    // itself and the checks below would not show the icon's effect.
    ASSERT_LT(label->height(), 32) << "the default font is too large for this case";
    const QPushButton *ok = ButtonNamed(form.get(), "OK");
    ASSERT_NE(ok, nullptr);
    // The button starts below the icon's 32 pixels, not below the shorter text.
    EXPECT_EQ(ok->y(), 32 + u.v(8) + u.v(10));
    EXPECT_EQ(label->x(), u.h(8) + 32 + u.h(10));
}

TEST_F(DialogTest, TextWrapsAtHalfTheScreenWidth)
{
    // The odd width shows the rounding, 401 / 2 = 200. It is set before Build because the text is
    // measured while the form is built.
    Screen().SetSizeOverride(QSize(401, 600)); // half of it: 200 pixels
    // Six repeats make 263 characters, far more than one line of 200 pixels can hold. The trailing
    // space is trimmed.
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ").repeated(6).trimmed();
    const auto wrapped = Build(words);
    const auto *label = wrapped->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(wrapped->font());
    EXPECT_LE(label->width(), 200);
    // The lower bound catches a text wrapped much narrower than the limit allows.
    EXPECT_GT(label->width(), 150);
    EXPECT_GE(label->height(), 4 * metrics.height());
    // Wrapping is left to the label; no line breaks are put into the text.
    EXPECT_EQ(label->text(), words);

    // A single word wider than the limit widens the text instead.
    const QString word(60, QLatin1Char('W'));
    const auto wide = Build(word);
    const auto *wideLabel = wide->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(wideLabel, nullptr);
    EXPECT_GT(wideLabel->width(), 200);
    // There is no place to break the word, so it must stay on one line and not be cut or split at
    // 200 pixels.
    EXPECT_EQ(wideLabel->height(), QFontMetrics(wide->font()).height());
}

TEST_F(DialogTest, LineBreaksOfTheMessageAreKept)
{
    const auto form = Build(QStringLiteral("First line\r\nSecond line"));
    const auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(form->font());
    // The pair of carriage return and line feed becomes a single line feed, so no stray carriage
    // return reaches the label.
    EXPECT_EQ(label->text(), QStringLiteral("First line\nSecond line"));
    EXPECT_GE(label->height(), 2 * metrics.height());
    // Narrower than both lines side by side, which shows that the break was not turned into a
    // space.
    EXPECT_LT(label->width(), metrics.horizontalAdvance(QStringLiteral("First line Second line")));
}

TEST_F(DialogTest, FontHeightScalesTheLayout)
{
    const auto normal = Build(QStringLiteral("Scaled"), mkInformation, ButtonBit(bnOK), bnOK, true, 0);
    const auto large = Build(QStringLiteral("Scaled"), mkInformation, ButtonBit(bnOK), bnOK, true, 20);
    // The height given to Build is in pixels, whereas the default font checked at the end is set
    // in points.
    EXPECT_EQ(large->font().pixelSize(), 20);
    const Units u = UnitsOf(large.get());
    EXPECT_GT(u.y, UnitsOf(normal.get()).y);

    const QPushButton *ok = ButtonNamed(large.get(), "OK");
    ASSERT_NE(ok, nullptr);
    // The units come from the large form's own font, so the buttons must be laid out after the
    // font is set, not with default units.
    EXPECT_EQ(ok->size(), QSize(u.h(50), u.v(14)));
    EXPECT_GT(ok->height(), ButtonNamed(normal.get(), "OK")->height());
    EXPECT_GT(ok->width(), ButtonNamed(normal.get(), "OK")->width());
    // The icon keeps its size.
    EXPECT_EQ(large->findChild<QLabel *>(QStringLiteral("Image_Qv1"))->size(), QSize(32, 32));

    // Zero or a negative height keeps the default font.
    for (int height : {0, -5}) {
        const auto form = Build(QStringLiteral("Default"), mkInformation, ButtonBit(bnOK), bnOK, true, height);
        EXPECT_EQ(form->font(), DefaultDialogFont()) << height;
    }
    EXPECT_EQ(DefaultDialogFont().pointSize(), 8);
}

// ---------------------------------------------------------------------------
// Kinds, captions, icons, buttons

TEST_F(DialogTest, KindsGiveCaptionAndIcon)
{
    // The title belongs to the application, and TearDown does not reset it, so the test puts the
    // old one back at its end.
    const QString oldTitle = Application().Title();
    Application().SetTitle(QStringLiteral("Zelvar under test"));
    // An icon of -1 means that none is expected. The field is an int because the standard pixmaps
    // have no value for that.
    struct Case { const char *name; TMessageKind kind; QString caption; int icon; };
    const Case cases[] = {
        {"warning", mkWarning, "Warning", QStyle::SP_MessageBoxWarning},
        {"error", mkError, "Error", QStyle::SP_MessageBoxCritical},
        {"information", mkInformation, "Information", QStyle::SP_MessageBoxInformation},
        {"confirmation", mkConfirmation, "Confirmation", QStyle::SP_MessageBoxQuestion},
        {"custom", mkCustom, "Zelvar under test", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = Build(QStringLiteral("Text"), c.kind);
        EXPECT_EQ(form->windowTitle(), c.caption);
        const auto *image = form->findChild<QLabel *>(QStringLiteral("Image_Qv1"));
        if (c.icon < 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        // Drawn from the current style in the same size and compared as images, because pixmaps
        // have no comparison of their own.
        const QImage expected = QApplication::style()
                                    ->standardIcon(QStyle::StandardPixmap(c.icon))
                                    .pixmap(32, 32)
                                    .toImage();
        EXPECT_EQ(image->pixmap().toImage(), expected);

        // Without ShowIcon no kind shows one.
        const auto plain = Build(QStringLiteral("Text"), c.kind, ButtonBit(bnOK), bnOK, false);
        EXPECT_EQ(plain->findChild<QLabel *>(QStringLiteral("Image_Qv1")), nullptr);
    }
    Application().SetTitle(oldTitle);
}

TEST_F(DialogTest, EachButtonHasItsNameCaptionAndResult)
{
    // The results do not follow the order of the buttons: Yes gives 6 but OK gives 1. Help has no
    // row, as it does not end the dialog. All is the one caption here without a shortcut letter.
    struct Case { TMessageButton button; const char *name; const char *caption; int result; };
    const Case cases[] = {
        {bnYes, "Yes", "&Yes", 6},          {bnNo, "No", "&No", 7},
        {bnOK, "OK", "&OK", 1},             {bnCancel, "Cancel", "&Cancel", 2},
        {bnAbort, "Abort", "&Abort", 3},    {bnRetry, "Retry", "&Retry", 4},
        {bnIgnore, "Ignore", "&Ignore", 5}, {bnAll, "All", "All", 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = Build(QStringLiteral("Press"), mkConfirmation, ButtonBit(c.button), c.button);
        const QList<QPushButton *> buttons = Buttons(form.get());
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(buttons[0]->text(), QString::fromLatin1(c.caption));
        // Reads the result attached to the button before any click; the last check of the loop
        // then shows that the click carried it over to the form.
        EXPECT_EQ(TQvDialogForm::ModalResultOf(buttons[0]), c.result);
        form->show();
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        // The form was opened with show and not modally, yet a click on a button with a result has
        // to close it all the same.
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), c.result);
    }
}

TEST_F(DialogTest, HelpButtonShowsTheTopicAndLeavesTheDialogOpen)
{
    const auto form = Build(QStringLiteral("Need help?"), mkInformation, ButtonBit(bnOK) | ButtonBit(bnHelp), bnOK);
    // Set after building, so the Help button has to use the context the form holds at the time of
    // the click.
    form->SetHelpContext(42);
    QPushButton *help = ButtonNamed(form.get(), "Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("Help"));
    form->show();
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(helpCalls, QList<int>{42});
    QTest::mouseClick(ButtonNamed(form.get(), "OK"), Qt::LeftButton);
    EXPECT_EQ(form->result(), 1);
}

TEST_F(DialogTest, DefaultAndCancelButtons)
{
    struct Case { const char *name; TMessageButtons buttons; TMessageButton def; QString defaultName, cancelName; };
    const TMessageButtons yesNo = ButtonBit(bnYes) | ButtonBit(bnNo);
    const TMessageButtons okCancel = ButtonBit(bnOK) | ButtonBit(bnCancel);
    // In these rows a default that is among the buttons is the cancel button as well. Without such
    // a default a lone OK becomes the cancel button, but OK beside Cancel does not, and neither
    // does Cancel itself. A default that is not among the buttons counts as none.
    const Case cases[] = {
        {"chosen default is also cancel", ButtonBit(bnOK), bnOK, "OK", "OK"},
        {"default No of Yes/No", yesNo, bnNo, "No", "No"},
        {"Yes/No without a default", yesNo, bnCancel, "", ""},
        {"OK without Cancel cancels", ButtonBit(bnOK), bnYes, "", "OK"},
        {"OK with Cancel, no default", okCancel, bnHelp, "", ""},
        {"default above 8 means none", ButtonBit(bnOK), TMessageButton(9), "", "OK"},
        {"no buttons", 0, bnOK, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = Build(QStringLiteral("Choose"), mkConfirmation, c.buttons, c.def);
        // A null pointer is turned into an empty name, so an empty string in the table means that
        // there is no such button.
        EXPECT_EQ(form->DefaultButton() ? form->DefaultButton()->objectName() : QString(), c.defaultName);
        EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName() : QString(), c.cancelName);
        // Every button is checked, so a second default would fail, and with an empty name none may
        // be the default.
        for (const QPushButton *b : Buttons(form.get()))
            EXPECT_EQ(b->isDefault(), b->objectName() == c.defaultName) << b->objectName().toStdString();
        if (!c.defaultName.isEmpty())
            EXPECT_EQ(form->focusWidget(), form->DefaultButton());
    }
}

TEST_F(DialogTest, KeysAndTitleBarEndTheDialog)
{
    enum Action { Enter, Escape, ClickOK, TitleBar };
    // Differs from the results in the table, all of which are positive.
    constexpr int StillOpen = -1;
    struct Case { const char *name; TMessageButtons buttons; TMessageButton def; Action action; int result; };
    const TMessageButtons yesNo = ButtonBit(bnYes) | ButtonBit(bnNo);
    const TMessageButtons okCancel = ButtonBit(bnOK) | ButtonBit(bnCancel);
    // Escape presses the cancel button and gives that button's result, so an error box returns 1
    // and Yes/No with default No returns 7. The title bar gives 2 in every row, even where no
    // Cancel button exists. Without a cancel button Escape does nothing and the dialog stays.
    const Case cases[] = {
        {"error box, Enter", ButtonBit(bnOK), bnOK, Enter, 1},
        {"error box, Escape", ButtonBit(bnOK), bnOK, Escape, 1},
        {"error box, click", ButtonBit(bnOK), bnOK, ClickOK, 1},
        {"error box, title bar", ButtonBit(bnOK), bnOK, TitleBar, 2},
        {"Yes/No without default, Escape presses nothing", yesNo, bnCancel, Escape, StillOpen},
        {"Yes/No without default, title bar", yesNo, bnCancel, TitleBar, 2},
        {"Yes/No with default No, Escape", yesNo, bnNo, Escape, 7},
        {"Yes/No with default No, Enter", yesNo, bnNo, Enter, 7},
        {"OK/Cancel with default Cancel, Enter", okCancel, bnCancel, Enter, 2},
        {"OK/Cancel without default, Escape presses nothing", okCancel, bnHelp, Escape, StillOpen},
        {"OK without default, Escape", ButtonBit(bnOK), bnNo, Escape, 1},
        {"no buttons, Escape presses nothing", 0, bnOK, Escape, StillOpen},
        {"no buttons, title bar", 0, bnOK, TitleBar, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = Build(QStringLiteral("Keys"), mkConfirmation, c.buttons, c.def);
        // The window has to be active before keys are sent, so that they arrive at the focused
        // control as a user's would.
        ShowActive(form.get());
        switch (c.action) {
        case Enter: Press(form.get(), Qt::Key_Return); break;
        case Escape: Press(form.get(), Qt::Key_Escape); break;
        case ClickOK: QTest::mouseClick(ButtonNamed(form.get(), "OK"), Qt::LeftButton); break;
        case TitleBar: form->close(); break;
        }
        if (c.result == StillOpen) {
            EXPECT_TRUE(form->isVisible());
            // The Escape left the form open, so it is closed here by the title bar's way; the 2
            // shows that no earlier result was left behind.
            form->close();
            EXPECT_EQ(form->result(), 2);
        } else {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(form->result(), c.result);
        }
    }
}

// ---------------------------------------------------------------------------
// Shown modally

TEST_F(DialogTest, ErrorBoxReturnsOneForEnter)
{
    // Filled while the dialog is open and checked after the call, when the dialog is no longer at
    // hand.
    QString caption, text;
    OnModal([&](QDialog *dialog) {
        caption = dialog->windowTitle();
        text = dialog->findChild<QLabel *>(QStringLiteral("Message"))->text();
        Press(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowErrorBox(QStringLiteral("Error loading font!")), 1);
    EXPECT_EQ(caption, QStringLiteral("Error"));
    EXPECT_EQ(text, QStringLiteral("Error loading font!"));
    // The box must not leave a modal window behind that would block the rest of the application.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogTest, InfoBoxClosedFromTheTitleBarReturnsTwo)
{
    QString caption;
    OnModal([&](QDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->close();
    });
    // An information box closed without its button gives 2, so callers can tell this from OK,
    // which gives 1.
    EXPECT_EQ(ShowInfoBox(QStringLiteral("Font installed")), 2);
    EXPECT_EQ(caption, QStringLiteral("Information"));
}

TEST_F(DialogTest, ShowMessageFormPassesTheHelpContext)
{
    bool openAfterHelp = false;
    OnModal([&](QDialog *dialog) {
        QTest::mouseClick(ButtonNamed(dialog, "Help"), Qt::LeftButton);
        // Asked between the two clicks: Help must leave the dialog open, and Retry then ends it
        // with 4.
        openAfterHelp = dialog->isVisible();
        QTest::mouseClick(ButtonNamed(dialog, "Retry"), Qt::LeftButton);
    });
    // The 0 keeps the default font height and 77 is the help context that must reach the help
    // handler.
    const int result = ShowMessageForm(QStringLiteral("Disk not ready"), mkWarning,
                                       ButtonBit(bnRetry) | ButtonBit(bnHelp), bnRetry, true, 0, 77);
    EXPECT_EQ(result, 4);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(helpCalls, QList<int>{77});
}

TEST_F(DialogTest, HookAnswersInsteadOfTheDialog)
{
    QString seenText;
    // Starts as a kind other than the expected mkError, so the check fails if the hook was not
    // called.
    TMessageKind seenKind = mkCustom;
    // A marker that is never dereferenced. It becomes null only if the hook ran and no modal
    // window was open at that time.
    QWidget *modalDuringHook = reinterpret_cast<QWidget *>(1);
    SetMessageHook([&](const QString &msg, TMessageKind kind) {
        seenText = msg;
        seenKind = kind;
        modalDuringHook = QApplication::activeModalWidget();
        // The lone OK button of an error box gives 1 and the title bar 2, so a 6 can only be the
        // hook's answer.
        return 6;
    });
    EXPECT_EQ(ShowErrorBox(QStringLiteral("hooked")), 6);
    EXPECT_EQ(seenText, QStringLiteral("hooked"));
    EXPECT_EQ(seenKind, mkError);
    EXPECT_EQ(modalDuringHook, nullptr);
}

// ---------------------------------------------------------------------------
// I/O error texts

TEST(IOErrorText, TwoLinesOfCodeAndText)
{
    // An unknown code, such as 7000 or 14, keeps the first line and its line break and leaves the
    // second line empty, so the text has the same shape for every row.
    struct Case { int code; QString expected; };
    const Case cases[] = {
        {2, "Reason: I/O Error 2\r\nFile not found"},
        {103, "Reason: I/O Error 103\r\nFile not open"},
        {7000, "Reason: I/O Error 7000\r\n"},
        {14, "Reason: I/O Error 14\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IOErrorText(c.code), c.expected) << c.code;
}

