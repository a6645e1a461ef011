/*
 * Follows the interface language from environment variables to the texts shown. UserLanguages
 * makes an ordered list of languages, SelectLanguage loads the table of the first one that has
 * one, and LoadStr and Tr then answer from that table or in English. The loaded table is shared by
 * the whole process, so each test starts from what the one before left. One test also scans the
 * program's sources, found through ZELVAR_SOURCE_DIR, to compare the texts in use with the tables.
 * InstallQtTranslations goes by the language already chosen, so it is called after SelectLanguage.
 */
#include "platform/system/strings.h"
#include "platform/system/translation.h"

#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every test leaves the program English, as it found it.
class Translation : public ::testing::Test
{
protected:
    // GoogleTest runs this even when an ASSERT has ended the test body early, so a failed test
    // does not hand its language to the next.
    void TearDown() override { UseEnglish(); }

    // Returns the full path. The QFile closes on return, so the bytes are on disk before a caller
    // loads them. The check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = sandbox.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    TestSandbox sandbox;
};

// Starts from an empty environment, so the locale of the machine running the tests has no
// influence. A variable given as "" is set but empty, which is a different case from one left out.
QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    QProcessEnvironment env;
    for (const auto &[name, value] : vars)
        env.insert(QLatin1String(name), QLatin1String(value));
    return env;
}

// Messages Qt or the program would print while a table is read.
QStringList *heard = nullptr;
// Qt takes a plain function as message handler, so the list to fill has to be reached through the
// global pointer.
void listen(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (heard)
        *heard << text;
}

} // namespace

TEST_F(Translation, LanguagesComeInGettextsOrder)
{
    // Each locale loses its codeset and modifier and is followed by its bare language:
    // "de_AT.UTF-8@euro" gives de_AT, de. In "pt_BR:fr::de" the empty item is skipped, which
    // leaves pt_BR, pt, fr, de, and the en_US of LANG is not added.
    const struct
    {
        const char *name;
        QProcessEnvironment env;
        QStringList languages;
    } cases[] = {
        {"nothing set is the C locale", environment({}), {}},
        {"LANG", environment({{"LANG", "de_DE.UTF-8"}}), {"de_DE", "de"}},
        {"LC_MESSAGES before LANG", environment({{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_AT.UTF-8@euro"}}),
         {"de_AT", "de"}},
        {"LC_ALL before both", environment({{"LANG", "fr_FR"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "de_CH.UTF-8"}}),
         {"de_CH", "de"}},
        {"an empty LC_ALL counts as unset", environment({{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}), {"de_DE", "de"}},
        {"LANGUAGE before the locale", environment({{"LANGUAGE", "de"}, {"LANG", "fr_FR.UTF-8"}}), {"de"}},
        {"LANGUAGE is a list", environment({{"LANGUAGE", "pt_BR:fr::de"}, {"LANG", "en_US.UTF-8"}}),
         {"pt_BR", "pt", "fr", "de"}},
        {"LANGUAGE under the C locale is not used", environment({{"LANGUAGE", "de"}, {"LANG", "C"}}), {}},
        {"nor under C.UTF-8", environment({{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE"}}), {}},
        {"nor under POSIX", environment({{"LANGUAGE", "de"}, {"LC_MESSAGES", "POSIX"}}), {}},
        {"nor without any locale", environment({{"LANGUAGE", "de"}}), {}},
        {"an empty LANGUAGE leaves the locale", environment({{"LANGUAGE", ""}, {"LANG", "de_DE"}}), {"de_DE", "de"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserLanguages(c.env), c.languages);
    }
}

TEST_F(Translation, TheFirstLanguageWithATableIsChosen)
{
    const struct
    {
        const char *name;
        QStringList languages;
        QString chosen;
    } cases[] = {
        {"none asked", {}, ""},
        {"German", {"de_DE", "de"}, "de"},
        {"a language without a table is passed over", {"xx", "de"}, "de"},
        {"English ends the search: it needs no table", {"en_GB", "en", "de"}, ""},
        {"no language with a table", {"xx_YY", "xx"}, ""},
        {"no file names out of the folder", {"../translations/de", "de"}, "de"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run without a reset between them, so one that ends in English must also drop
        // the German table loaded by the case before it.
        EXPECT_EQ(SelectLanguage(c.languages), c.chosen);
        EXPECT_EQ(CurrentLanguage(), c.chosen);
        EXPECT_EQ(LoadStr(2002), c.chosen.isEmpty() ? "Current Font:" : "Aktuelle Schrift:");
    }
}

// Every table of the program has a text for every string-table id and for
// every text the program's code looks up, and each of its texts is used:
// none lost or changed the place holders of its English text.
TEST_F(Translation, EveryTableIsComplete)
{
    // The string table's ids.
    QFile english(QStringLiteral(":/strings.tsv"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    QStringList keys;
    for (const QByteArray &line : english.readAll().split('\n')) {
        bool isId = false;
        line.left(line.indexOf('\t')).toInt(&isId);
        if (isId)
            keys << QString::fromUtf8(line.left(line.indexOf('\t')));
    }
    // The sums further down build on this count, so a new id in strings.tsv means changing it
    // there too.
    EXPECT_EQ(keys.size(), 170);

    // The texts the code passes to Tr() as literals, and the ones it passes
    // through a name (the printing errors, the preview's buttons, Qt's
    // headings of the command-line help, the facts' labels).
    const QString src = qEnvironmentVariable("ZELVAR_SOURCE_DIR") + QStringLiteral("/src");
    ASSERT_TRUE(QFileInfo(src).isDir()) << "ZELVAR_SOURCE_DIR is not set";
    // Takes one literal or several adjacent ones, also across lines. For Tr(QStringLiteral("a"
    // "b")) it captures both quoted pieces, and the pattern for parts then joins them to ab. A
    // Tr() call on a variable does not match, which is why such texts are listed by hand below.
    static const QRegularExpression call(
        QStringLiteral(R"re(Tr\(QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\)\))re"));
    // Matches a call of anything named add whose first argument is a literal, wherever it stands
    // in the sources. An unrelated function of that name would make its text a required key.
    static const QRegularExpression factLabel(QStringLiteral(R"re(\badd\("([^"]+)")re"));
    static const QRegularExpression part(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    const int fromNames = 16;
    keys << QStringList{"No printer installed!", "Unable to begin printing.", "Unable to finish printing.",
                        "Unable to print a new page.", "&First", "&Previous", "&Next", "&Last", "&Zoom", "Page",
                        "All Pages", "&Exit", "&Help", "Options:", "Arguments:", "unknown"};
    // Catches a text added to the list above without raising fromNames, or the reverse.
    ASSERT_EQ(keys.size(), 170 + fromNames);
    QDirIterator files(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString code = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(code); m.hasNext();) {
            QString text;
            for (auto p = part.globalMatch(m.next().captured(1)); p.hasNext();)
                text += p.next().captured(1);
            // Turns \" into a plain quote, while a line break stays as backslash and n, because
            // keys are compared in the form the table files use.
            text.replace(QLatin1String("\\\""), QLatin1String("\""));
            keys << text; // "\n" as the tables write it
        }
        for (auto m = factLabel.globalMatch(code); m.hasNext();)
            keys << m.next().captured(1);
    }
    keys.removeDuplicates();
    // More than 276 different keys must be found. Without this lower bound, a pattern that no
    // longer fits the sources would find nothing and the test would still pass.
    EXPECT_GT(keys.size(), 170 + fromNames + 90);

    const QStringList tables = QDir(QStringLiteral(":/translations")).entryList({QStringLiteral("*.tsv")});
    EXPECT_TRUE(tables.contains(QStringLiteral("de.tsv")));
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QString language = table.section(QLatin1Char('.'), 0, 0);
        // The table must be loaded before its lines are checked, since LoadStr and Tr below answer
        // from the current language.
        ASSERT_EQ(SelectLanguage({language}), language);
        QFile f(QStringLiteral(":/translations/") + table);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QSet<QString> has;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            // A tab position of -1 means no tab and 0 means an empty key. Neither line is an
            // entry.
            if (line.startsWith(QLatin1Char('#')) || tab <= 0)
                continue;
            const QString key = line.left(tab);
            QString text = line.mid(tab + 1);
            text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            // The key is stored as written in the file, with backslash and n, to match the
            // collected keys. Only the copy passed to Tr() gets real line breaks.
            has.insert(key);
            bool isId = false;
            const int id = key.toInt(&isId);
            QString english = key;
            english.replace(QLatin1String("\\n"), QLatin1String("\n"));
            // An entry refused for its place holders comes back in English and so differs from the
            // text read here straight from the file.
            EXPECT_EQ((isId ? LoadStr(id) : Tr(english)).toStdString(), text.toStdString()) << "not used: " << key.toStdString();
        }
        // The other direction: the loop above shows that the entries work, this one that no needed
        // key is absent.
        for (const QString &key : std::as_const(keys))
            EXPECT_TRUE(has.contains(key)) << "no text for: " << key.toStdString();
    }
}

// A text the table lacks, or one whose translation lost or changed its place
// holders, stays English; the others are translated.
TEST_F(Translation, ATextTheTableLacksStaysEnglish)
{
    const QString file = write(QStringLiteral("de.tsv"),
                               "# a table with gaps\n"
                               "2002\tAktuelle Schrift:\n"
                               "2018\tDie Schrift %s\\nwurde erfolgreich installiert!\n"
                               "2026\tGedruckt am %s\n"          // one place holder lost
                               "2004\tProbedruck %d\n"           // the wrong one
                               "2007\t\n"                        // no text
                               "Drive\tLaufwerk\r\n"             // a line end of another system
                               "Cannot show %1: %2\t%2: %1 kann nicht angezeigt werden\n"
                               "File or folder not found: %1\tNicht gefunden\n"
                               "no tab here\n"
                               "\tno key\n");
    // Faulty lines do not make the whole table fail. They are dropped one by one, and the good
    // lines around them still count.
    ASSERT_TRUE(UseTranslationFile(file));
    EXPECT_EQ(CurrentLanguage(), "de");
    EXPECT_EQ(LoadStr(2002), "Aktuelle Schrift:");
    EXPECT_EQ(FmtLoadStr(2018, {QStringLiteral("X")}), "Die Schrift X\nwurde erfolgreich installiert!");
    // The English text has two %s and the translation one, so a caller's second argument would
    // have nowhere to go. In 2004 the kind differs, %d for %s.
    EXPECT_EQ(LoadStr(2026), "Printed %s at %s");
    EXPECT_EQ(LoadStr(2004), "Test print TrueType Font \"%s\"");
    EXPECT_EQ(LoadStr(2007), "bold");
    EXPECT_EQ(LoadStr(2003), "Error loading font!");
    EXPECT_EQ(LoadStr(99999), "");
    EXPECT_EQ(Tr(QStringLiteral("Drive")), "Laufwerk");
    // Place holders may change their order as long as all are kept: %2 comes first here, so "leer"
    // leads the sentence.
    EXPECT_EQ(Tr(QStringLiteral("Cannot show %1: %2")).arg("a.ttf", "leer"), "leer: a.ttf kann nicht angezeigt werden");
    EXPECT_EQ(Tr(QStringLiteral("File or folder not found: %1")), "File or folder not found: %1");
    EXPECT_EQ(Tr(QStringLiteral("Folders")), "Folders");
}

// A table that is missing or damaged is not used, all of it: the program
// stays English and says nothing.
TEST_F(Translation, AMissingOrDamagedTableLeavesEnglishSilently)
{
    QStringList messages;
    // Set before the handler is installed, so that no message is lost. The pointer refers to a
    // local list, so the code up to the reset uses EXPECT only: an ASSERT that returned early
    // would leave it dangling.
    heard = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(listen);
    const QString folder = sandbox.file(QStringLiteral("folder.tsv"));
    QDir().mkpath(folder);
    // 2 << 20 is 2,097,152 bytes. With the id and tab in front it is a single entry with a valid
    // key, refused for its size.
    QByteArray huge(2 << 20, 'x');
    huge.prepend("2002\t");
    // The bytes e4 f6 fc are letters in Latin-1 but no valid UTF-8 sequence. The binary row passes
    // its length, 23, because the text would otherwise end at the zero byte after "Aktuelle".
    const struct
    {
        const char *name;
        QString file;
    } cases[] = {
        {"missing", sandbox.file(QStringLiteral("none.tsv"))},
        {"a folder", folder},
        {"not UTF-8", write(QStringLiteral("latin1.tsv"), "2002\tAktuelle Schrift \xe4\xf6\xfc:\n")},
        {"binary", write(QStringLiteral("binary.tsv"), QByteArray("2002\tAktuelle\0Schrift:\n", 23))},
        {"too large", write(QStringLiteral("huge.tsv"), huge)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // German is loaded first, so the English texts below show that a refused table also
        // removes the one in use before it.
        SelectLanguage({QStringLiteral("de")});
        EXPECT_FALSE(UseTranslationFile(c.file));
        EXPECT_EQ(CurrentLanguage(), "");
        EXPECT_EQ(LoadStr(2002), "Current Font:");
        EXPECT_EQ(Tr(QStringLiteral("Drive")), "Drive");
        // Chosen from a folder of such tables, the language falls back too.
        const QString dir = QFileInfo(c.file).absolutePath();
        const QString renamed = dir + QStringLiteral("/xx.tsv");
        // QFile::copy does not overwrite, so the copy from the round before has to go first. For
        // the missing file nothing is copied, and xx then has no table at all.
        QFile::remove(renamed);
        QFile::copy(c.file, renamed);
        EXPECT_EQ(SelectLanguage({QStringLiteral("xx")}, dir), "");
        EXPECT_EQ(LoadStr(2002), "Current Font:");
    }
    // The old handler comes back before the pointer is cleared, and both happen before the check,
    // whose failure text must not pass through listen.
    qInstallMessageHandler(previous);
    heard = nullptr;
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Qt's own texts (standard buttons, file and print dialogs) follow the
// chosen language where the system has Qt's translation, and go back to
// English with it.
TEST_F(Translation, QtsOwnTextsFollowTheLanguage)
{
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    // The file belongs to the system's Qt packages and not to the program, so its absence skips
    // the test instead of failing it.
    if (!QFileInfo::exists(qm))
        GTEST_SKIP() << qm.toStdString() << " is missing (qt6-translations-l10n, see scripts/setup-deps)";
    SelectLanguage({QStringLiteral("de")});
    InstallQtTranslations();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Suchen in:");
    // No second InstallQtTranslations call is needed here: UseEnglish must take Qt's translation
    // away by itself. translate() then returns its source text, "Cancel".
    UseEnglish();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    InstallQtTranslations(); // English: none
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}
