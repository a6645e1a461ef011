#pragma once

// The orthographies fontconfig knows: for each language, the characters its
// writing needs.

#include <QList>
#include <QString>

struct TOrthography
{
    QString language;            // fontconfig's code ("hu", "zh-cn")
    QList<char32_t> characters;  // sorted
};

// Every orthography, sorted by language code.
QList<TOrthography> FontconfigOrthographies();
