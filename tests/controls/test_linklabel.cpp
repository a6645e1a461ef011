/*
 * Tests the link label TQvLbl and FindAssociatedExe without opening a real page or starting a real
 * program. FakeDesktop puts recording lambdas in place of the opener, the association lookup, the
 * executable search and the program start, and its fields set what they answer. A click or OpenURL
 * hands a link to the opener, while a mail link first asks for the .htm association and may start
 * the program found there instead. Three tables of cases cover how the URL follows the caption,
 * which way a link goes and how an association's command is cut.
 */
#include "controls/linklabel.h"

#include "platform/system/associations.h"
#include "platform/widgets/screen.h"
#include "platform/system/shell.h"

#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Replaces the desktop's opener, the association lookups and the program
// start for one test, recording what the label asked for.
class FakeDesktop
{
public:
    // The lambdas hold this and stay installed outside the object, so a copy would not be hooked
    // up. Only one object may live at a time: a second would take over the hooks and clear them
    // when it goes.
    FakeDesktop()
    {
        SetURLOpener([this](const QString &url) {
            opened.append(url);
            return openResult;
        });
        SetAssociationLookup([this](const QString &ext) {
            lookedUp.append(ext);
            return command;
        });
        SetExecutableFinder([this](const QString &file) {
            searched.append(file);
            return executable;
        });
        SetProgramStarter([this](const QString &program, const QStringList &args) {
            started.append(program);
            startedArgs.append(args);
            return startResult;
        });
    }
    // Empty functions take the hooks out; left in place, they would point at a dead object in the
    // next test.
    ~FakeDesktop()
    {
        SetURLOpener({});
        SetAssociationLookup({});
        SetExecutableFinder({});
        SetProgramStarter({});
    }

    // The answers are read at each call, so a test can change them between two clicks. By default
    // opening and starting succeed and no association or program is found.
    bool openResult = true;
    bool startResult = true;
    QString command;    // the association's command line
    QString executable; // what the executable search answers
    QStringList opened, lookedUp, searched, started;
    QList<QStringList> startedArgs;
};

TEST(QvLabel, NewLabelIsABlueUnderlinedLinkWithTheHandCursor)
{
    RegisterHandCursor();
    ASSERT_TRUE(Screen().HasCursor(crHand));
    EXPECT_EQ(Screen().CursorShape(crHand).hotSpot(), QPoint(0, 0));
    EXPECT_FALSE(Screen().CursorShape(crHand).pixmap().isNull());

    TQvLbl label;
    EXPECT_TRUE(label.URL().isEmpty());
    EXPECT_EQ(label.FontColor(), TColor(16711680));
    EXPECT_EQ(label.FontColorVisited(), TColor(8388736));
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(label.cursor().hotSpot(), QPoint(0, 0));
    EXPECT_TRUE(label.AutoSize());
}

// The URL follows the caption while it is empty or equal to the previous caption.
struct CaptionCase {
    const char *name;
    QStringList steps; // "c:<caption>" sets the caption, "u:<url>" the URL
    QString url;       // the URL afterwards
};

class QvLabelCaption : public testing::TestWithParam<CaptionCase>
{
};

TEST_P(QvLabelCaption, UrlFollowsCaptionRules)
{
    // One label takes all steps of a case, since the rule depends on the caption and URL left by
    // the step before.
    TQvLbl label;
    for (const QString &step : GetParam().steps) {
        // A step without "c:" counts as a URL. Only the two characters of the prefix are cut off,
        // so "c: spaced " keeps both blanks.
        if (step.startsWith(QLatin1String("c:")))
            label.SetCaption(step.mid(2));
        else
            label.SetURL(step.mid(2));
    }
    EXPECT_EQ(label.URL(), GetParam().url);
}

// In the trimming case the URL is "one" with a blank before and a tab after it. Trimmed, it equals
// the old caption, so the new caption "two" replaces it; a URL that differs stays. The characters
// \x01 and \x1f would survive QString::trimmed(), so the label's idea of blank is wider than Qt's.
// The case names become test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Rules, QvLabelCaption,
    testing::Values(
        CaptionCase{"EmptyUrlTakesCaption", {"c:a@b.org"}, "a@b.org"},
        CaptionCase{"UrlEqualToOldCaptionMovesAlong", {"c:one", "c:two", "c:three"}, "three"},
        CaptionCase{"UrlEqualToOldCaptionAfterTrimmingMovesAlong", {"c:one", "u: one\t", "c:two"}, "two"},
        CaptionCase{"CaptionIsTakenUntrimmed", {"c: spaced "}, " spaced "},
        CaptionCase{"StoredUrlWinsOverCaption", {"c:caption", "u:http://stored"}, "http://stored"},
        CaptionCase{"DifferentUrlStaysOnLaterCaptions", {"c:one", "u:http://x", "c:two", "c:three"}, "http://x"},
        CaptionCase{"BlankUrlCountsAsEmpty", {"c:one", "u: \t", "c:two"}, "two"},
        CaptionCase{"ControlCharactersCountAsBlank", {"u:\x01\x1f", "c:two"}, "two"},
        CaptionCase{"SameCaptionAgainChangesNothing", {"c:one", "u:x", "c:one"}, "x"}),
    [](const testing::TestParamInfo<CaptionCase> &info) { return std::string(info.param.name); });

TEST(QvLabel, CaptionIsPlainTextNeverMarkup)
{
    TQvLbl label;
    label.SetCaption(QStringLiteral("<b>x</b>"));
    // QLabel's default format guesses and would show this caption as a bold x, so the label needs
    // plain text set.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.URL(), QStringLiteral("<b>x</b>"));
}

TEST(QvLabel, CaptionChangeRefitsASelfSizingLabel)
{
    TQvLbl label;
    label.SetCaption(QStringLiteral("short"));
    const int shortWidth = label.width();
    label.SetCaption(QStringLiteral("a considerably longer caption"));
    EXPECT_GT(label.width(), shortWidth);
    EXPECT_EQ(label.size(), label.sizeHint());
}

// OpenURL: which way a link goes, what it returns and whether the colour turns.
struct OpenCase {
    const char *name;
    QString url;
    QString command;    // the web-page association
    QString executable; // the executable search's answer
    // Answers for the desktop opener and the program start alike, so a case need not say which way
    // it goes.
    bool desktopResult;
    bool expectResult;
    QString expectOpened;  // what the desktop opener got ("" = not called)
    QString expectStarted; // the program started ("" = none)
    bool expectLookup;     // the web-page association was asked (a mail link)
};

class QvLabelOpen : public testing::TestWithParam<OpenCase>
{
};

// A command as an association may give it: a quoted path, an option and a place for the link. The
// path below is what the search answers, in lower case, while the cases expect its upper-case form
// to be started.
const QString netscapeCommand = QStringLiteral("\"C:\\Program Files\\Netscape\\netscape.exe\" -h \"%1\"");
const QString netscapePath = QStringLiteral("/opt/netscape/netscape.exe");

TEST_P(QvLabelOpen, OpensAndTurnsVisitedOnSuccessOnly)
{
    const OpenCase &c = GetParam();
    FakeDesktop desktop;
    desktop.openResult = c.desktopResult;
    desktop.startResult = c.desktopResult;
    desktop.command = c.command;
    desktop.executable = c.executable;

    TQvLbl label;
    const TColor before = label.FontColor();
    EXPECT_EQ(label.OpenURL(c.url), c.expectResult);
    // A blank URL succeeds without opening anything, so it keeps the colour although the result is
    // true.
    EXPECT_EQ(label.FontColor(), c.expectResult && !c.url.trimmed().isEmpty() ? label.FontColorVisited() : before);
    EXPECT_EQ(desktop.opened, c.expectOpened.isEmpty() ? QStringList() : QStringList{c.expectOpened});
    if (c.expectStarted.isEmpty()) {
        EXPECT_TRUE(desktop.started.isEmpty());
    } else {
        ASSERT_EQ(desktop.started.size(), 1);
        EXPECT_EQ(desktop.started.first(), c.expectStarted);
        // The link is the single argument; the -h of the command is not passed on.
        EXPECT_EQ(desktop.startedArgs.first(), QStringList{c.url});
    }
    EXPECT_EQ(!desktop.lookedUp.isEmpty(), c.expectLookup);
    if (c.expectLookup)
        EXPECT_EQ(desktop.lookedUp.first(), QStringLiteral(".htm"));
}

// The blank URL returns true even with a desktop set to fail, as nothing is asked. In
// MailWithNetscapeFailing the opener stays uncalled: a failed start does not fall back to the
// desktop. MailtoWithoutColonIsWeb shows that the colon belongs to the mail prefix, whose letters
// match in any case.
INSTANTIATE_TEST_SUITE_P(
    Links, QvLabelOpen,
    testing::Values(
        OpenCase{"BlankUrlSucceedsWithoutOpening", " \t", {}, {}, false, true, {}, {}, false},
        OpenCase{"WebLinkOpened", "https://zelvar.example.org/", {}, {}, true, true,
                 "https://zelvar.example.org/", {}, false},
        OpenCase{"WebLinkPassedUntrimmed", " https://x.example.org ", {}, {}, true, true,
                 " https://x.example.org ", {}, false},
        OpenCase{"FailedOpenLeavesColour", "https://zelvar.example.org/", {}, {}, false, false,
                 "https://zelvar.example.org/", {}, false},
        OpenCase{"LowerCaseMailtoIsMail", "mailto:a@example.org", {}, {}, true, true, "mailto:a@example.org",
                 {}, true},
        OpenCase{"UpperCaseMailtoIsMail", "MAILTO:a@example.org", {}, {}, true, true, "MAILTO:a@example.org",
                 {}, true},
        OpenCase{"MixedCaseMailtoIsMail", "MaIlTo:a@example.org", {}, {}, true, true, "MaIlTo:a@example.org",
                 {}, true},
        OpenCase{"MailWithNetscapeStartsIt", "mailto:a@example.org?subject=zelvar", netscapeCommand,
                 netscapePath, true, true, {}, "/OPT/NETSCAPE/NETSCAPE.EXE", true},
        OpenCase{"MailWithNetscapeFailing", "mailto:a@example.org", netscapeCommand, netscapePath, false, false,
                 {}, "/OPT/NETSCAPE/NETSCAPE.EXE", true},
        OpenCase{"MailWithOtherBrowserGoesToDesktop", "mailto:a@example.org",
                 "C:\\Programs\\Browser\\browser.exe %1", "/opt/browser/browser.exe", true, true,
                 "mailto:a@example.org", {}, true},
        OpenCase{"WebLinkNeverStartsNetscape", "http://example.org", netscapeCommand, netscapePath, true, true,
                 "http://example.org", {}, false},
        OpenCase{"MailtoWithoutColonIsWeb", "mailto.example.org", netscapeCommand, netscapePath, true, true,
                 "mailto.example.org", {}, false}),
    [](const testing::TestParamInfo<OpenCase> &info) { return std::string(info.param.name); });

TEST(QvLabel, SecondClickAfterAFailedOneTurnsTheColour)
{
    FakeDesktop desktop;
    TQvLbl label;
    // The empty URL takes the caption, so the label is a working link without SetURL.
    label.SetCaption(QStringLiteral("https://zelvar.example.org/"));
    // mouseClick aims at the middle of the widget, so the label, which is not shown, gets its
    // natural size first.
    label.resize(label.sizeHint());
    const TColor unvisited = label.FontColor();

    desktop.openResult = false;
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(label.FontColor(), unvisited);

    desktop.openResult = true;
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(label.FontColor(), label.FontColorVisited());
    EXPECT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened.last(), QStringLiteral("https://zelvar.example.org/"));

    // Visited for good: a later failure does not turn it back.
    desktop.openResult = false;
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(label.FontColor(), label.FontColorVisited());
}

TEST(QvLabel, OnClickWinsOverTheLink)
{
    FakeDesktop desktop;
    TQvLbl label;
    label.SetCaption(QStringLiteral("https://zelvar.example.org/"));
    label.resize(label.sizeHint());
    const TColor unvisited = label.FontColor();
    QObject *sender = nullptr;
    int clicks = 0;
    label.SetOnClick([&](QObject *s) {
        sender = s;
        ++clicks;
    });

    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, &label);
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(label.FontColor(), unvisited);
}

TEST(QvLabel, RightButtonIsNoClick)
{
    FakeDesktop desktop;
    TQvLbl label;
    label.SetCaption(QStringLiteral("https://zelvar.example.org/"));
    label.resize(label.sizeHint());
    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(QvLabel, MouseEnterAndLeaveRaiseTheirEventsAndKeepTheColour)
{
    TQvLbl label;
    QStringList events;
    label.SetOnMouseEnter([&](QObject *s) { events.append(s == &label ? "enter" : "enter?"); });
    label.SetOnMouseLeave([&](QObject *s) { events.append(s == &label ? "leave" : "leave?"); });
    const TColor colour = label.FontColor();

    // Events sent by hand need neither a shown window nor a real pointer, and sendEvent returns
    // after they are handled, so the checks can follow directly.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_EQ(label.FontColor(), colour);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);

    EXPECT_EQ(events, (QStringList{"enter", "leave"}));
    EXPECT_EQ(label.FontColor(), colour);
}

// FindAssociatedExe: the command of the association cut after its ".EXE".
struct AssociationCase {
    const char *name;
    QString command;
    QString executable;
    QString expectSearched; // "" = no search
    QString expectResult;
};

class QvLabelAssociation : public testing::TestWithParam<AssociationCase>
{
};

TEST_P(QvLabelAssociation, FindsTheProgram)
{
    const AssociationCase &c = GetParam();
    FakeDesktop desktop;
    desktop.command = c.command;
    desktop.executable = c.executable;
    EXPECT_EQ(FindAssociatedExe(QStringLiteral(".htm")), c.expectResult);
    // An empty list means the search was not reached: a command without .exe ends before it, even
    // with an answer waiting.
    EXPECT_EQ(desktop.searched, c.expectSearched.isEmpty() ? QStringList() : QStringList{c.expectSearched});
}

// The command is put in upper case and cut after its first .EXE, so c:\a.exe\b.exe -x is searched
// as C:\A.EXE, and the answer /x/a.exe comes back as /X/A.EXE. The cut takes only the end, which
// leaves a leading quote in place. A search that finds nothing gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Commands, QvLabelAssociation,
    testing::Values(
        AssociationCase{"NoAssociation", {}, {}, {}, {}},
        AssociationCase{"CommandWithoutExe", "firefox-esr %u", "/usr/bin/firefox-esr", {}, {}},
        AssociationCase{"QuotedCommandKeepsItsQuote", netscapeCommand, netscapePath,
                        "\"C:\\PROGRAM FILES\\NETSCAPE\\NETSCAPE.EXE", "/OPT/NETSCAPE/NETSCAPE.EXE"},
        AssociationCase{"CutAtFirstExe", "c:\\a.exe\\b.exe -x", "/x/a.exe", "C:\\A.EXE", "/X/A.EXE"},
        AssociationCase{"ProgramNotFound", "c:\\gone.exe %1", {}, "C:\\GONE.EXE", {}}),
    [](const testing::TestParamInfo<AssociationCase> &info) { return std::string(info.param.name); });

} // namespace
