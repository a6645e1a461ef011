#pragma once

// The program's texts in the user's language. One table per language,
// compiled in as ":/translations/<language>.tsv": "key<TAB>text" lines, the
// key a string-table id or the English text itself. A text the table lacks
// stays English, and so does every text while no table is chosen (the C and
// English locales): English is the program's own language, not a table.

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The languages the user asks for, most wanted first, in gettext's order:
// LANGUAGE (a colon list) unless the locale is C or POSIX, else the locale
// itself, the first set of LC_ALL, LC_MESSAGES and LANG. Each entry comes
// with its fall-backs: "de_AT.UTF-8@euro" gives "de_AT", then "de". Empty for
// the C and POSIX locales.
QStringList UserLanguages(const QProcessEnvironment &environment);

// Chooses the first of the languages that has a usable table in dir (an
// English one ends the search: English needs none) and makes it the
// program's; English when none has. Returns the language chosen, empty for
// English.
QString SelectLanguage(const QStringList &languages, const QString &dir = QStringLiteral(":/translations"));

// SelectLanguage for the languages of this process's environment.
QString SelectUserLanguage();

// Makes the table in file the program's. A missing, unreadable or damaged
// file leaves English and returns false; nothing is said.
bool UseTranslationFile(const QString &file);

// Back to the program's own English texts.
void UseEnglish();

// The language of the table in use ("de"), empty for English.
QString CurrentLanguage();

// Qt's own texts (file and print dialogs, standard buttons) in the chosen
// language, from Qt's translations where the system has them
// (qtbase_<language>.qm). Needs the application object. Does nothing for
// English or where no file is found.
void InstallQtTranslations();

// A text of the program's own that is not in the string table, in the
// chosen language: the English text is the key and the fall-back.
QString Tr(const QString &english);

// A string-table text in the chosen language; english is the table's text.
QString TranslatedStr(int id, const QString &english);
