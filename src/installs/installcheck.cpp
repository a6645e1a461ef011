// The check before installing: what fontconfig lists of the face, and the
// file of the same name in the user's font folder.
#include "installs/installcheck.h"

#include "platform/fonts/fontresources.h"
#include "platform/system/filenames.h"
#include "platform/system/translation.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The listed names are brought to their shown form here, while family is compared as passed:
// callers hand in the shown name. One match among the names is enough, letter case aside.
bool sameFamily(const QStringList &families, const QString &family)
{
    for (const QString &f : families)
        if (ShownFamilyName(f).compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool sameStyle(const QStringList &styles, const QString &style)
{
    const QString wanted = ShownStyleName(style);
    // Both sides go through ShownStyleName. A face that lists no style matches only when the
    // wanted style is shown as nothing.
    if (styles.isEmpty())
        return wanted.isEmpty();
    for (const QString &s : styles)
        if (ShownStyleName(s).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Resolves links so that two paths to one file compare equal. Qt returns an empty canonical path
// for a file that does not exist, such as the target of a dangling link; the absolute path then
// stands in, so the result can still be compared.
QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

QString versionText(const TFontFacts &f)
{
    QString v = f.version.isEmpty() ? Tr(QStringLiteral("no version")) : f.version;
    // A negative revision means there is none to tell. A revision of 1.5 is written with three
    // decimals, as "1.500".
    if (f.revision >= 0)
        v += Tr(QStringLiteral(", revision %1")).arg(f.revision, 0, 'f', 3);
    return v;
}

} // namespace

// Counts up from 2 until a name is free. Only the last suffix is split off, so "a.b.ttf" becomes
// "a.b-2.ttf". Nothing is created, so the name is free only as of this look.
QString NameBeside(const QString &target)
{
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = dir + QLatin1Char('/') + base + QLatin1Char('-') + QString::number(n) + suffix;
        // exists() follows links and says no for a dangling one; the second test keeps such a name
        // from counting as free.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

TInstallCheck CheckBeforeInstall(const QString &source, int faceIndex, const QString &family, const QString &style,
                                 const QString &target, const QString &fontsDir, const TInstallLog &log)
{
    TInstallCheck check;
    // The slash at the end keeps a sibling folder out: with "/home/u/fonts/" as the prefix,
    // "/home/u/fonts-old/a.ttf" does not match.
    const QString userDir = canonical(fontsDir) + QLatin1Char('/');
    QStringList seen;
    // Takes in a file once, however many of the sources below name it. The first path seen is the
    // one kept, so the order of the calls decides which spelling the user reads.
    const auto add = [&](const QString &file, int face) {
        const QString c = canonical(file);
        if (seen.contains(c))
            return;
        seen << c;
        TInstalledVersion v;
        v.file = file;
        v.face = face;
        v.sameBytes = SameFileBytes(source, file);
        // Tested on the resolved path: a link in the user's folder that points out of it counts as
        // a file elsewhere.
        v.userFolder = c.startsWith(userDir);
        v.byZelvar = log.StillInstalled(file) != nullptr;
        check.versions << v;
    };

    // A file of the target's name decides first: it is never written over.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // An unreadable file, or one of another family or style, settles the check here, before
        // the installed faces are looked at. With other bytes the finding is SameName and versions
        // stays empty.
        const TFontFileFacts there = ReadFontFileFacts(target);
        if (!there.valid || !sameFamily(there.families, family) || !sameStyle(there.styles, style)) {
            check.finding = SameFileBytes(source, target) ? TInstallFinding::SameBytes : TInstallFinding::SameName;
            if (check.finding == TInstallFinding::SameBytes)
                add(target, 0);
            return check;
        }
        add(target, 0);
    }
    // A file gone since fontconfig listed it is no installed version.
    for (const TInstalledFace &f : InstalledFontFaces())
        if (sameFamily(f.families, family) && sameStyle(f.styles, style) && FileOrLinkExists(f.file))
            add(f.file, 0);
    // Zelvar's own installs count at once: fontconfig's list learns of a
    // file only when it reads the folder again, which may be a run later.
    for (const TInstallLogEntry &e : log.Entries())
        if (sameFamily({e.family}, family) && sameStyle({e.style}, style) && FileOrLinkExists(e.target))
            add(e.target, 0);
    // The finding is still Nothing here.
    if (check.versions.isEmpty())
        return check;

    // The most telling version first: the same bytes, then one in the
    // user's folder that Zelvar installed, then any in the user's folder.
    const auto rank = [](const TInstalledVersion &v) {
        // Lower comes first. The same bytes win wherever they lie: an identical system file (0)
        // goes before another version in the user's folder (1 or 2).
        return v.sameBytes ? 0 : v.userFolder && v.byZelvar ? 1 : v.userFolder ? 2 : 3;
    };
    // Stable, so equal ranks keep the order in which they were added: the target, then
    // fontconfig's faces, then the log's.
    std::stable_sort(check.versions.begin(), check.versions.end(),
                     [&rank](const TInstalledVersion &a, const TInstalledVersion &b) { return rank(a) < rank(b); });
    const TInstalledVersion &first = check.versions.first();
    check.finding = first.sameBytes   ? TInstallFinding::SameBytes
                    : first.userFolder ? TInstallFinding::OtherVersion
                                       : TInstallFinding::SystemFace;
    // Facts are read and compared only when the bytes differ, and only against the first version;
    // the others are just listed by Message.
    if (check.finding != TInstallFinding::SameBytes) {
        check.sourceFacts = ReadFontFacts(source, faceIndex);
        check.installedFacts = ReadFontFacts(first.file, first.face);
        check.comparison = CompareFonts(check.sourceFacts, check.installedFacts);
    }
    return check;
}

// Gives an empty text for Nothing and SameName. For the other findings it speaks of the first
// version, so it relies on the order CheckBeforeInstall left.
QString TInstallCheck::Message(const QString &family, const QString &style) const
{
    const QString shownStyle = ShownStyleName(style);
    const QString face = shownStyle.isEmpty() ? family : family + QLatin1Char(' ') + shownStyle;
    const QString file = versions.isEmpty() ? QString() : QDir::toNativeSeparators(versions.first().file);
    switch (finding) {
    case TInstallFinding::Nothing:
    case TInstallFinding::SameName:
        return {};
    case TInstallFinding::SameBytes:
        return Tr(QStringLiteral("%1 is already installed:\n%2\nholds the very same bytes. Nothing was copied."))
            .arg(face, file);
    case TInstallFinding::OtherVersion:
    case TInstallFinding::SystemFace:
        break;
    }
    QString text = finding == TInstallFinding::OtherVersion
                       ? Tr(QStringLiteral("Another version of %1 is installed:\n%2")).arg(face, file)
                       : Tr(QStringLiteral("%1 is installed in a system folder that Zelvar does not change:\n%2\nInstalled beside it, the installed one keeps winning or losing to the new one as fontconfig decides."))
                             .arg(face, file);
    text += Tr(QStringLiteral("\n\nThis font: %1\nInstalled: %2\n")).arg(versionText(sourceFacts), versionText(installedFacts));
    // First is the font to be installed, because CompareFonts was given the source's facts first.
    switch (comparison.newer) {
    case TNewer::First:
        text += Tr(QStringLiteral("This font is the newer one."));
        break;
    case TNewer::Second:
        text += Tr(QStringLiteral("The installed one is newer."));
        break;
    case TNewer::Neither:
        text += Tr(QStringLiteral("Neither is newer by version and revision."));
        break;
    }
    // The first version is named above already, so the list starts at the second.
    if (versions.size() > 1) {
        text += Tr(QStringLiteral("\n\nAlso installed:"));
        for (qsizetype i = 1; i < versions.size(); ++i)
            text += QLatin1Char('\n') + QDir::toNativeSeparators(versions[i].file);
    }
    const QString differences = comparison.DifferencesText();
    if (!differences.isEmpty())
        text += Tr(QStringLiteral("\n\nWhat differs (this font / installed):\n")) + differences;
    return text;
}
