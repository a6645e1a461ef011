#include "library/facerecord.h"

QString FoldForMatching(const QString &text)
{
    // Most names are plain ASCII: lower case them without the normaliser,
    // and without a copy when they are lower case already.
    bool upper = false;
    bool ascii = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        upper = upper || (u >= u'A' && u <= u'Z');
    }
    if (ascii) {
        if (!upper)
            return text;
        QString lower = text;
        for (QChar &c : lower)
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
        return lower;
    }

    // Decomposed first, so that the marks stand apart from their letters and
    // "ﬁ", "①" or "𝐀" become plain letters, then case folded. Qt folds one
    // character to one, so "ß" (and "ẞ", folded to it) becomes "ss" here, as
    // "STRASSE" is written. Non-spacing and enclosing marks (the diacritics)
    // go; spacing marks stay, since in Indic scripts they are vowels that
    // tell words apart.
    const QString folded = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString out;
    out.reserve(folded.size());
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n;) {
        char32_t code = folded[i].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < n && folded[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(folded[i], folded[i + 1]);
            length = 2;
        }
        const QChar::Category category = QChar::category(code);
        if (code == U'ß')
            out.append(QLatin1StringView("ss"));
        else if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
            out.append(QStringView(folded).mid(i, length));
        i += length;
    }
    return out;
}
