// The program under a German locale: the main window, a message box, the
// printed sheet and the command line speak German; a text the translation
// lacks stays English.
#include "support/mainwindowfixture.h"

#include "app/mainwindow.h"
#include "dialogs/messagedialogs.h"
#include "dialogs/regional.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "platform/system/strings.h"
#include "platform/system/translation.h"
#include "platform/widgets/filectrls.h"
#include "platform/widgets/spinedit.h"
#include "report/previewwindow.h"
#include "report/report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The locale variables, set for a test and put back after it.
class LocaleEnvironment
{
public:
    // Keeps a set flag beside each value, because qgetenv gives an empty QByteArray both for an
    // unset variable and for one set to nothing.
    LocaleEnvironment()
    {
        for (const char *name : kNames)
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    // Variables that were unset before are removed again rather than left as empty strings, so
    // later tests see the environment they would have had.
    ~LocaleEnvironment()
    {
        for (const auto &v : saved_) {
            if (v.set)
                qputenv(v.name, v.value);
            else
                qunsetenv(v.name);
        }
    }
    // Clears all four names first: an inherited LC_ALL would outrank LANG, and with LC_ALL=C the
    // LANGUAGE setting would not count at all.
    void german()
    {
        for (const char *name : kNames)
            qunsetenv(name);
        qputenv("LANGUAGE", "de");
        qputenv("LANG", "de_DE.UTF-8");
    }

private:
    // Must hold every variable that german() touches, since only the names listed here are saved
    // and restored.
    static constexpr const char *kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    struct Saved
    {
        // Points at a string literal from kNames, which lives as long as the program, so no copy
        // is needed.
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved_;
};

// The main window as the program starts it under LANGUAGE=de: the language
// chosen from the environment, Qt's translations and the regional formats
// set before any window is made. Afterwards everything is English again.
class German : public MainWindowWithPreview
{
protected:
    // The order matters: the environment has to be German before SelectUserLanguage reads it, and
    // the base class comes last so that its part already runs with the language and formats in
    // place. If the language is not "de", the ASSERT leaves SetUp and gtest skips the test body.
    void SetUp() override
    {
        locale_.german();
        ASSERT_EQ(SelectUserLanguage(), "de");
        InstallQtTranslations();
        InitRegionalDefaults();
        MainWindowWithPreview::SetUp();
    }
    // Undoes SetUp in reverse: the base class first, then language and formats. The environment
    // variables are still German here; they are put back when the fixture object, and locale_ with
    // it, is destroyed after TearDown.
    void TearDown() override
    {
        MainWindowWithPreview::TearDown();
        UseEnglish();
        InitRegionalDefaults();
    }

    // Built with the fixture object, hence before SetUp runs, so it saves the values that german()
    // then overwrites.
    LocaleEnvironment locale_;
};

// Returns the texts in the order they were recorded, with those of a nested picture inserted where
// the picture stands. PrintedSheet relies on this order when it picks title, date line and sample
// by index.
QStringList pageTexts(const TMetafile &page)
{
    QStringList texts;
    // A std::function rather than a plain auto lambda, because the body calls itself by name to
    // descend into pictures.
    std::function<void(const TMetafile &)> collect = [&](const TMetafile &p) {
        for (const TMetaOp &op : p.Operations()) {
            if (op.kind == TMetaOp::Picture && op.picture)
                collect(*op.picture);
            if (op.kind == TMetaOp::Text)
                texts << op.text;
        }
    };
    collect(page);
    return texts;
}

} // namespace

TEST_F(German, MainWindowTexts)
{
    auto &w = open();
    // The texts are copied out of the widgets as the table is built, so the window has to be open
    // by then and later changes to it do not show in the rows.
    const struct
    {
        const char *name;
        QString shown, expected;
    } cases[] = {
        {"current font", w.Label1->text(), "Aktuelle Schrift:"},
        {"ANSI code", w.LabelANSIcode->text(), "ANSI-Code:"},
        {"ANSI character", w.LabelANSIchar->text(), "ANSI-Zeichen:"},
        {"source choice", w.CheckBoxSelect->text(), "installierte Schriften wählen"},
        {"file list hint", w.FileListBox1->toolTip(), "TTF-Dateien im Verzeichnis"},
        {"installed list hint", w.ListBoxInstalledFonts->toolTip(), "derzeit installierte Schriften"},
        {"exit hint", w.SpeedButtonExit->toolTip(), "Programm beenden"},
        {"printer hint", w.SpeedButtonDruckerAusw->toolTip(), "Drucker wählen"},
        {"print hint", w.SpeedButtonDrucken->toolTip(), "drucken"},
        {"install hint", w.SpeedButtonInstall->toolTip(), "Schrift installieren"},
        {"about hint", w.SpeedButtonAbout->toolTip(), "über den Autor"},
        {"help hint", w.SpeedButtonHelp->toolTip(), "Hilfe"},
        {"bold hint", w.SpeedButtonBold->toolTip(), "fett"},
        {"size hint", w.SpinEditFontSize->toolTip(), "Schriftgröße"},
        {"file type", w.ComboBoxFileType->itemText(0), "TrueType (*.ttf)"},
        {"all files", w.ComboBoxFileType->itemText(1), "Alle Schriftdateien (*.ttf *.otf *.ttc *.otc)"},
        {"file type hint", w.ComboBoxFileType->toolTip(), "Typ der aufgelisteten Dateien"},
        {"first sheet", w.MenuSheets->actions().value(0)->text(), "Mustertext"},
        {"sample's name", w.Memo1->accessibleName(), "Mustertext"},
        {"sample", w.Memo1->toPlainText(),
         "Victor jagt zwölf Boxkämpfer quer über den großen Sylter Deich.\n"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ ÄÖÜ abcdefghijklmnopqrstuvwxyz äöüß 0123456789\n"
         "Geben Sie Ihren eigenen Text ein und gestalten Sie ihn!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, c.expected);
    }
    // The window is laid out for the longer German texts: the character
    // stands right behind its label.
    EXPECT_EQ(w.LabelChar->x(), w.LabelANSIchar->x() + w.LabelANSIchar->width());
    // A check box narrower than its size hint would cut its caption.
    EXPECT_GE(w.CheckBoxSelect->width(), w.CheckBoxSelect->sizeHint().width());
    // The longer German captions are not cut at the window's designed size.
    EXPECT_LE(w.CheckBoxSelect->geometry().right(), w.Panel2->contentsRect().right());
    // The style works out the part of the combo box left for text, without frame and arrow, from
    // the widget's current size and state. Only the first entry, the TrueType one, is measured
    // against it.
    QStyleOptionComboBox box;
    box.initFrom(w.ComboBoxFileType);
    const QRect field = w.ComboBoxFileType->style()->subControlRect(QStyle::CC_ComboBox, &box,
                                                                    QStyle::SC_ComboBoxEditField, w.ComboBoxFileType);
    EXPECT_LE(w.ComboBoxFileType->fontMetrics().horizontalAdvance(w.ComboBoxFileType->itemText(0)), field.width());

    // A folder that cannot be opened is named in German in the status line.
    w.OpenPath(sandbox.file(QStringLiteral("nowhere")));
    // Only the beginning is compared; what follows the colon is left open.
    EXPECT_TRUE(w.StatusBar1->currentMessage().startsWith("Datei oder Ordner nicht gefunden: "))
        << w.StatusBar1->currentMessage().toStdString();
    // The failure is reported in the status line alone: the fixture has recorded no error box.
    EXPECT_TRUE(errors.isEmpty());
}

// A real message box, not the fixture's record of it: caption, text and
// buttons in German.
TEST_F(German, MessageBox)
{
    // Without the fixture's hook, ShowMessageForm puts up a real modal dialog.
    SetMessageHook({});
    QString caption, text;
    QStringList buttons;
    // Queued before the dialog is shown, because ShowMessageForm does not return until the box is
    // closed. The timer fires from the dialog's own event loop, reads the box and closes it.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("Message")))
            text = label->text();
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            buttons << b->text();
        // Closes the box so that the blocked call below can return.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ShowMessageForm(LoadStr(2031), mkConfirmation, ButtonBit(bnYes) | ButtonBit(bnNo) | ButtonBit(bnCancel), bnYes,
                    true, 0, 0);
    EXPECT_EQ(caption, "Bestätigung");
    EXPECT_EQ(text, "Der aktuelle Ordner kann nicht in der Einstellungsdatei gespeichert werden,\n"
                    "weil sein Name einen Zeilenumbruch enthält.\nAlles andere wurde gespeichert.");
    // Sorted so that the comparison does not depend on the order in which the buttons were created
    // or found.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Abbrechen", "&Ja", "&Nein"}));

    // The same scheme for an error box, closed with Return this time; caption and text are
    // overwritten with the new values.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        text = dialog->findChild<QLabel *>(QStringLiteral("Message"))->text();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(ShowErrorBox(LoadStr(2003)), 1);
    EXPECT_EQ(caption, "Fehler");
    EXPECT_EQ(text, "Fehler beim Laden der Schrift!");
}

// The sample sheet's title and date line, the preview's caption, page
// counter and buttons.
TEST_F(German, PrintedSheet)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    w.Memo1->setPlainText(QStringLiteral("eins"));
    // Drops documents of earlier printing, so that the count of one further down covers this
    // test's print job alone.
    TPrinter::instance().ClearDocuments();
    QString caption, status, next;
    // An ASSERT inside the lambda leaves only the lambda, so this flag tells the test body that
    // the preview was really there.
    bool seen = false;
    // Queued before the click on the print button, since the preview has to be examined and closed
    // while that click is still being handled.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FormPreview, nullptr);
        seen = true;
        caption = FormPreview->windowTitle();
        status = FormPreview->StatusPanelText(0);
        next = FormPreview->QvBtnNext->text();
        // The German captions fit their buttons.
        for (QToolButton *b : FormPreview->findChildren<QToolButton *>()) {
            // The ampersand marks the shortcut letter and is not drawn, so "&Nächste" is measured
            // as "Nächste". This inner caption hides the outer one, which keeps the window title.
            const QString caption = QString(b->text()).remove(QLatin1Char('&'));
            EXPECT_LE(b->fontMetrics().horizontalAdvance(caption), b->width() - 2) << caption.toStdString();
        }
        // Print first, then leave: the first click produces the document examined below, the
        // second closes the preview.
        FormPreview->QvBtnPrintAllClick();
        FormPreview->QvBtnExitClick();
    });
    w.SpeedButtonDrucken->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(caption, "Druckvorschau für Virtual A");
    EXPECT_EQ(status, "Seite 1 von 1");
    EXPECT_EQ(next, "&Nächste");
    ASSERT_EQ(TPrinter::instance().Documents().size(), 1u);
    const auto &doc = TPrinter::instance().Documents().front();
    ASSERT_EQ(doc.Pages.size(), 1u);
    const QStringList texts = pageTexts(*doc.Pages.front());
    // Guards the three indexes below; more texts on the page are allowed.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts[0], "Probedruck der TrueType-Schrift „DejaVu Sans“");
    // The date in the German form: "Gedruckt am 17.12.26 um 16:45".
    static const QRegularExpression dateLine(QStringLiteral(R"(^Gedruckt am \d\d\.\d\d\.\d\d um \d?\d:\d\d$)"));
    // The hour may have one or two digits, the minutes must have two: "um 9:05" matches, "um 9:5"
    // does not.
    EXPECT_TRUE(dateLine.match(texts[1]).hasMatch()) << texts[1].toStdString();
    EXPECT_EQ(texts[2], "eins");
    EXPECT_TRUE(errors.isEmpty());
}

// A translation that lacks a text: that text stays English, the rest is German.
TEST_F(German, ATextTheTranslationLacksStaysEnglish)
{
    QFile full(QStringLiteral(":/translations/de.tsv"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    QByteArray table;
    // Each line starts with its key, a number or the English text, followed by a tab. Including
    // the tab in the prefix drops exactly the two entries meant: a key such as 20021 would stay.
    for (const QByteArray &line : full.readAll().split('\n'))
        if (!line.startsWith("2002\t") && !line.startsWith("Sample text\t"))
            table += line + '\n';
    const QString file = sandbox.write(QStringLiteral("de.tsv"), table);
    // Replaces the table chosen in SetUp, and has to come before open(), as the window is to be
    // made with the shortened one.
    ASSERT_TRUE(UseTranslationFile(file));
    auto &w = open();
    // The first two texts belong to the dropped entries, the next two to entries that were kept,
    // which shows that a gap affects only its own text.
    EXPECT_EQ(w.Label1->text(), "Current Font:");
    EXPECT_EQ(w.Memo1->accessibleName(), "Sample text");
    EXPECT_EQ(w.LabelANSIcode->text(), "ANSI-Code:");
    EXPECT_EQ(w.CheckBoxSelect->text(), "installierte Schriften wählen");
}

// The program itself, started under LANGUAGE=de: its command-line help.
TEST_F(German, CommandLineHelp)
{
    const QString program = qEnvironmentVariable("ZELVAR_PROGRAM");
    if (program.isEmpty())
        GTEST_SKIP() << "ZELVAR_PROGRAM is not set";
    // The process is given no environment of its own at first, so it inherits the German variables
    // set in SetUp.
    QProcess p;
    p.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("Aufruf: zelvar [Optionen] [DATEI|ORDNER]\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Optionen:\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Diese Hilfe anzeigen und beenden.")) << out.toStdString();

    // Under the C locale LANGUAGE is not used.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copied environment still has LANGUAGE=de; adding only LC_ALL=C makes the English usage
    // line below proof that LANGUAGE was ignored.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Takes effect at the next start, so it has to precede it; the same QProcess can be started
    // again because the first run has finished.
    p.setProcessEnvironment(env);
    p.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).startsWith("Usage: zelvar [options] [FILE|FOLDER]\n"));
}
