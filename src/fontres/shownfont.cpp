// The font the main window shows, and the rules about it that need no window.
#include "fontres/shownfont.h"

#include "fontres/fontloader.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/translation.h"

#include <algorithm>

// QList::value gives an empty string or 0 for an entry outside the loader's parallel lists, so
// such an index makes a font without names instead of reading past their ends.
TShownFont TShownFont::OfLoadedFile(const TFontLoader &loader, int entry, bool withFaces)
{
    TShownFont f;
    f.file_ = loader.TTFFileNames().value(entry);
    f.face_ = loader.FaceIndexes().value(entry);
    f.family_ = loader.FontNames().value(entry);
    f.style_ = ShownStyleName(loader.FontStyles().value(entry));
    f.drawFamily_ = loader.FaceFamilies().value(entry);
    f.installed_ = loader.FontFlags().value(entry).contains(QLatin1Char('I'));
    // Read at once because CffOutlines() returns a plain member; the fuller facts wait for
    // Facts().
    f.cffOutlines_ = ReadFontFileFacts(f.file_, f.face_).cffOutlines;
    if (withFaces) {
        // Only a collection of several fonts offers a choice.
        const QList<TFontFaceName> faces = FontFileFaces(f.file_);
        if (faces.size() > 1)
            f.faces_ = faces;
    }
    // Only the source of the facts is noted here; Facts() reads the file on its first call.
    f.facts_->file = f.file_;
    f.facts_->face = f.face_;
    return f;
}

TShownFont TShownFont::OfInstalledFamily(const QString &family)
{
    TShownFont f;
    f.family_ = family;
    f.drawFamily_ = family;
    f.installed_ = true;
    // The path goes into facts_ alone, so File() stays empty while Facts() still has something to
    // read.
    f.facts_->file = InstalledFamilyFile(family, &f.facts_->face);
    return f;
}

QString TShownFont::Name() const
{
    return style_.isEmpty() ? family_ : family_ + QLatin1Char(' ') + style_;
}

const TFontFacts *TShownFont::Facts() const
{
    if (!facts_->read) {
        // Set before the read and kept when there is no file, so a null result is final for every
        // copy sharing facts_.
        facts_->read = true;
        if (!facts_->file.isEmpty())
            facts_->facts = std::make_unique<const TFontFacts>(ReadFontFacts(facts_->file, facts_->face));
    }
    return facts_->facts.get();
}

QFont FontOfFamily(const QFont &base, const QString &family, bool alone)
{
    QFont f = base;
    f.setFamily(ResolveFontFamily(family));
    // Drops any strategy base carried, such as NoFontMerging, so that fallbacks work again when
    // alone is false.
    f.setStyleStrategy(QFont::PreferDefault);
    if (alone)
        UseFontAlone(f);
    return f;
}

QString FontLoadProblem(const QString &fileName, int faceIndex, const QString &displayName)
{
    QString reason = FontFileProblem(fileName, faceIndex);
    if (reason.isEmpty())
        reason = Tr(QStringLiteral("it is not of the file type chosen, or the font system refused it"));
    // Both values go into one arg call, so a "%2" within a file name is not taken for a
    // placeholder.
    return Tr(QStringLiteral("Cannot show %1: %2")).arg(displayName, reason);
}

bool CopyHoldsShownFamily(const QString &copy, const QString &shownFamily, const QString &installedAs)
{
    // A name read from a resource file may be cut (at 33 bytes).
    const bool cut = shownFamily.toUtf8().size() >= 30;
    // Of a collection, any face may be the one shown.
    const int faces = std::max<int>(1, int(FontFileFaces(copy).size()));
    // The count is at least 1, so a file for which no faces are listed is still tested as face 0.
    for (int face = 0; face < faces; ++face)
        for (const QString &family : FontFileFamilies(copy, face, installedAs))
            if (QString::compare(family, shownFamily, Qt::CaseInsensitive) == 0
                || (cut && family.startsWith(shownFamily, Qt::CaseInsensitive)))
                return true;
    return false;
}
