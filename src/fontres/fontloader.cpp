// The temporary font loader: font files usable without installing them, and
// the installed families and faces.
#include "fontres/fontloader.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/ansi.h"
#include "platform/system/filenames.h"
#include "platform/system/fileread.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/paths.h"
#include "platform/system/strings.h"
#include "util/fileutils.h"

#include <QDir>

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <strings.h>
#include <ctime>

namespace {

constexpr qint64 FotScanBytes = 1024;
constexpr int MaxFontNameBytes = 33;
const QByteArray FotMarker("FONTRES:");

// The extension of a path: from the last full stop of its file name on, or empty.
QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// The directory part of a path with its trailing separator ("" for a bare name).
QString directoryOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The resource files (".fot" in any letter case) of a directory, sorted.
// Every font switch looks for one: the list is kept while the directory is
// unchanged (the same one, its time of change as before), so that stepping
// through a folder of thousands of fonts does not read it at every step. A
// list read within a second of the directory's last change is not kept: a
// change in the same tick of the clock would leave that time as it was.
QStringList resourceFilesIn(const QString &dir)
{
    struct Kept
    {
        QString dir;
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        QStringList files;
    };
    static Kept kept;
    struct stat st;
    const bool known = ::stat(EncodeFileName(dir).constData(), &st) == 0;
    if (known && kept.dir == dir && kept.device == st.st_dev && kept.inode == st.st_ino
        && kept.changed.tv_sec == st.st_mtim.tv_sec && kept.changed.tv_nsec == st.st_mtim.tv_nsec)
        return kept.files;
    // By their bytes: names that are no UTF-8 are found too. Only names
    // ending in ".fot" are decoded.
    QStringList files;
    EntriesIn(dir, TEntryKind::RegularFile, files, [](const char *name, size_t length) {
        return length >= 4 && ::strcasecmp(name + length - 4, ".fot") == 0;
    });
    files.sort();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (known && now.tv_sec - st.st_mtim.tv_sec > 1)
        kept = Kept{dir, st.st_dev, st.st_ino, st.st_mtim, files};
    else
        kept = Kept();
    return files;
}

// The resource file beside a font file: dir + base name + ".FOT". Names match
// letter case blindly, as on the font tool's original platform ("a.fot" serves
// "a.ttf"). Empty when there is no such file.
QString resourceFileBeside(const QString &fileName)
{
    const QString dir = directoryOf(fileName);
    const QString wanted = ExtractBaseName(fileName) + QStringLiteral(".FOT");
    const QString exact = dir + wanted;
    if (IsRegularFile(exact))
        return exact;
    for (const QString &entry : resourceFilesIn(dir))
        if (QString::compare(entry, wanted, Qt::CaseInsensitive) == 0)
            return dir + entry;
    return {};
}

// Bytes of the Windows ANSI code page (Windows-1252), as other programs'
// resource files hold names; its unassigned codes are dropped.
QString fromAnsi(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        out += AnsiChar(quint8(c));
    return out;
}

// A name cut as the loader cuts names read from a resource file: at most
// MaxFontNameBytes bytes of UTF-8, never inside a character.
QString cutLikeLoader(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    if (bytes.size() <= MaxFontNameBytes)
        return name;
    qsizetype cut = MaxFontNameBytes;
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(bytes.left(cut));
}

// A family name as the installed test compares it: as the loader shows and
// cuts names, so that a long family name that the loader read cut short
// still finds its installed family.
QString installedKey(const QString &name)
{
    return cutLikeLoader(ShownFamilyName(name));
}

// A family name as stored in a resource file: UTF-8, or for files written
// elsewhere the Windows ANSI code page when the bytes are no UTF-8. When the
// length limit cut the name (cut), a character it cut in two is dropped.
QString decodeFontName(const QByteArray &bytes, bool cut)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    if (cut) {
        qsizetype lead = bytes.size() - 1;
        while (lead > 0 && (quint8(bytes.at(lead)) & 0xC0) == 0x80 && bytes.size() - lead < 4)
            --lead;
        if (lead >= 0 && quint8(bytes.at(lead)) >= 0xC0) {
            QStringDecoder head(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = head.decode(bytes.left(lead));
            if (!head.hasError())
                return text;
        }
    }
    return fromAnsi(bytes);
}

// TrueType files always; OpenType files and collections when all font files are taken.
bool acceptedExtension(const QString &extension, bool allFontFiles)
{
    if (QString::compare(extension, QStringLiteral(".TTF"), Qt::CaseInsensitive) == 0)
        return true;
    if (!allFontFiles)
        return false;
    for (const char *other : {".OTF", ".TTC", ".OTC"})
        if (QString::compare(extension, QLatin1String(other), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether a resource file beside a font describes that very font: it points
// at the font file (by path, relative to its own folder or absolute) and
// names one of the font's own families (cut as the loader cuts names). A
// resource file another program left there, or one of another font, does
// not count. Read quietly: an unreadable one counts as not there.
bool describesFont(const QString &fot, const QString &fontFile, const QStringList &ownFamilies)
{
    QByteArray data;
    if (ReadFileHead(fot, FotScanBytes, data) != 0)
        return false;
    const qsizetype marker = data.indexOf(FotMarker);
    if (marker < 0)
        return false;
    const qsizetype nameStart = marker + FotMarker.size();
    const qsizetype nameEnd = data.indexOf('\0', nameStart);
    if (nameEnd < 0)
        return false;
    const qsizetype pathEnd = data.indexOf('\0', nameEnd + 1);
    QByteArray path = data.mid(nameEnd + 1, (pathEnd < 0 ? data.size() : pathEnd) - nameEnd - 1);
    if (path.isEmpty())
        return false;
    if (!path.startsWith('/'))
        path = EncodeFileName(directoryOf(fot)) + path;
    struct stat pointed, font;
    if (::stat(path.constData(), &pointed) != 0 || ::stat(EncodeFileName(fontFile).constData(), &font) != 0
        || pointed.st_dev != font.st_dev || pointed.st_ino != font.st_ino)
        return false;
    const QString name = installedKey(decodeFontName(data.mid(nameStart, nameEnd - nameStart), false));
    if (name.isEmpty())
        return false;
    for (const QString &family : ownFamilies)
        if (QString::compare(installedKey(family), name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void removeFileQuietly(const QString &path)
{
    QFile::remove(path);
}

} // namespace

TFontKind FontKindOfType(int fontType)
{
    switch (fontType) {
    case FontTypeDevice:
        return fkDevice;
    case FontTypeTrueType:
        return fkTrueType;
    case FontTypeRaster:
        return fkRaster;
    default:
        return fkOther;
    }
}

TFontLoader::TFontLoader()
{
    GetInstalledFontFamilies(installedFonts_, AllFontKinds);
    tempFotPath_ = ScratchDir() + QStringLiteral("Temp.FOT");
}

TFontLoader::~TFontLoader()
{
    RemoveAllFonts();
}

bool TFontLoader::LoadFont(const QString &fileName, int faceIndex)
{
    QString flags;
    if (!acceptedExtension(extensionOf(fileName), allFontFiles_))
        return false;
    // A file no font comes near in size is read no further (FontFileProblem says why).
    if (!FontFileTooLarge(fileName).isEmpty())
        return false;
    // Taken before the file is read, so that a change while it loads shows too.
    const TFileIdentity identity = FileIdentityOf(fileName);

    // A resource file beside the font describes its first face, when it
    // describes that very font; otherwise the font's own name holds.
    const TFontFileFacts facts = ReadFontFileFacts(fileName, faceIndex);
    QString fotName = faceIndex == 0 ? resourceFileBeside(fileName) : QString();
    if (!fotName.isEmpty() && !describesFont(fotName, fileName, ShownFamilies(facts)))
        fotName.clear();
    if (fotName.isEmpty()) {
        fotName = tempFotPath_;
        removeFileQuietly(fotName);
        if (CreateScalableFontResource(0, fotName, fileName, QString(), faceIndex) == 0)
            return false;
        flags += QLatin1Char('F');
    }

    // A resource file beside the font is taken to describe it as it is. For
    // the one made here from the font, the family is installed when the
    // system knows it under any name fontconfig gives the file.
    const QString name = ExtractFontName(fotName);
    QStringList names{name};
    if (flags.contains(QLatin1Char('F')))
        names += ShownFamilies(facts);
    const bool installed = isInstalledFace(fileName, names, facts.styles);
    if (installed)
        flags += QLatin1Char('I');

    // Drawn from the file even when its face is installed: an installed face
    // of the same name may be another version, or another font altogether.
    if (AddFontResource(fileName, faceIndex) == 0)
        return false;
    ttfFileNames_.append(fileName);
    fontNames_.append(name);
    fontFlags_.append(flags);
    entryNames_.append(names);
    entryStyles_.append(facts.styles);
    fileIdentities_.append(identity);
    faceFamilies_.append(RegisteredFaceFamily(fileName, faceIndex));
    fontStyles_.append(facts.style);
    faceIndexes_.append(faceIndex);
    // An installed face adds nothing to the set of fonts the system knows.
    if (!installed)
        BroadcastFontChange();
    return true;
}

bool TFontLoader::NoteInstalled(int entry, const QString &installedFile)
{
    const QString family = fontNames_.value(entry);
    const bool listed = installedFonts_.contains(family, Qt::CaseInsensitive);
    if (!listed)
        installedFonts_.append(family);
    AddInstalledFace(QStringList{family} + FontFileFamilies(installedFile, faceIndexes_.value(entry)),
                     fontStyles_.value(entry));
    const QString file = QFileInfo(installedFile).absoluteFilePath();
    notedFaces_.last().file = file;
    removedFiles_.erase(file);
    BroadcastFontChange();
    return !listed;
}

void TFontLoader::NoteRemoved(const QStringList &files)
{
    for (const QString &f : files)
        removedFiles_.insert(QFileInfo(f).absoluteFilePath());
    // Read again when next wanted, without them.
    facesKnown_ = false;
    installedFaceKeys_.clear();
    familiesWithFaces_.clear();
    installedFiles_.clear();
    for (qsizetype i = 0; i < fontFlags_.size(); ++i) {
        QString &flags = fontFlags_[i];
        flags.remove(QLatin1Char('I'));
        if (isInstalledFace(ttfFileNames_.at(i), entryNames_.value(i), entryStyles_.value(i)))
            flags += QLatin1Char('I');
    }
}

bool TFontLoader::LoadInstead(const QString &fileName, int faceIndex)
{
    bool loaded = false;
    {
        const TDeferFontRelease deferRelease;
        RemoveAllFonts();
        loaded = LoadFont(fileName, faceIndex);
    }
    if (!loaded)
        ReleaseRetiredFontResources();
    return loaded;
}

bool TFontLoader::LoadFirstReadableFaceInstead(const QString &fileName)
{
    const QList<TFontFaceName> faces = FontFileFaces(fileName);
    for (qsizetype i = 0; i < faces.size(); ++i)
        if (faces.at(i).loads && LoadInstead(fileName, int(i)))
            return true;
    return false;
}

void TFontLoader::AddInstalledFace(const QStringList &families, const QString &style)
{
    knowInstalledFaces();
    notedFaces_.append({families, style, QString()});
    for (const QString &family : families) {
        familiesWithFaces_.insert(installedKey(family));
        installedFaceKeys_.insert(installedKey(family) + QLatin1Char('\n') + style);
    }
}

void TFontLoader::knowInstalledFaces()
{
    if (facesKnown_)
        return;
    facesKnown_ = true;
    for (const TInstalledFace &face : InstalledFontFaces()) {
        // A file taken away is gone, whatever the font system still lists.
        if (!removedFiles_.empty() && removedFiles_.count(face.file) > 0)
            continue;
        installedFiles_.insert(face.file);
        for (const QString &family : face.families) {
            const QString key = installedKey(family);
            familiesWithFaces_.insert(key);
            for (const QString &style : face.styles)
                installedFaceKeys_.insert(key + QLatin1Char('\n') + style);
        }
    }
    // What the caller recorded, unless its file was taken away since.
    for (const NotedFace &noted : notedFaces_) {
        if (!noted.file.isEmpty() && removedFiles_.count(noted.file) > 0)
            continue;
        for (const QString &family : noted.families) {
            familiesWithFaces_.insert(installedKey(family));
            installedFaceKeys_.insert(installedKey(family) + QLatin1Char('\n') + noted.style);
        }
    }
}

bool TFontLoader::isInstalledFace(const QString &fileName, const QStringList &families, const QStringList &styles)
{
    if (!isInstalled(families))
        return false;
    knowInstalledFaces();
    if (installedFiles_.count(QFileInfo(fileName).absoluteFilePath()) > 0)
        return true;
    for (const QString &family : families) {
        if (family.isEmpty() || !isInstalled({family}))
            continue;
        const QString key = installedKey(family);
        if (familiesWithFaces_.count(key) == 0)
            return true;
        for (const QString &style : styles)
            if (installedFaceKeys_.count(key + QLatin1Char('\n') + style) > 0)
                return true;
    }
    return false;
}

bool TFontLoader::isInstalled(const QStringList &names)
{
    // A copy shares the list's data until the list changes (copy on write).
    if (!keyedInstalled_.isSharedWith(installedFonts_)) {
        keyedInstalled_ = installedFonts_;
        installedKeys_.clear();
        installedKeys_.reserve(size_t(keyedInstalled_.size()));
        // Read through a const view: a writable one would unshare the copy.
        for (const QString &family : std::as_const(keyedInstalled_))
            installedKeys_.insert(installedKey(family));
    }
    for (const QString &name : names)
        if (!name.isEmpty() && installedKeys_.count(installedKey(name)) > 0)
            return true;
    return false;
}

QString TFontLoader::ExtractFontName(const QString &fotFileName)
{
    QByteArray data;
    const int error = ReadFileHead(fotFileName, FotScanBytes, data);
    if (error != 0)
        ShowErrorBox(IOErrorText(error));

    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.constData());
    int position = -1;
    if (error == 0 && FindPattern(bytes, int(data.size()) - 1, FotMarker, true, position)) {
        const qsizetype start = position + FotMarker.size();
        qsizetype end = start;
        while (end < data.size() && end - start < MaxFontNameBytes && data.at(end) != '\0')
            ++end;
        const bool cut = end == data.size() || data.at(end) != '\0';
        // Names are never shown with control characters in them.
        return ShownFamilyName(decodeFontName(data.mid(start, end - start), cut));
    }
    ShowErrorBox(LoadStr(2000));
    return {};
}

bool TFontLoader::RemoveFont(int index)
{
    if (index < 0 || index >= fontNames_.size())
        return false;
    const QString flags = fontFlags_.at(index);
    const bool installed = flags.contains(QLatin1Char('I'));
    const bool removed = RemoveFontResource(ttfFileNames_.at(index), faceIndexes_.at(index));
    // An installed face is taken back without a word, whatever the system says.
    const bool result = installed || removed;
    if (removed && !installed)
        BroadcastFontChange();
    // Within a switch the next font's scratch file follows at once: the old
    // one is only moved aside then, and deleted when the program is idle.
    if (flags.contains(QLatin1Char('F'))) {
        if (FontReleaseDeferred())
            RetireScratchFile(tempFotPath_);
        else
            removeFileQuietly(tempFotPath_);
    }
    ttfFileNames_.removeAt(index);
    fontNames_.removeAt(index);
    fontFlags_.removeAt(index);
    fileIdentities_.removeAt(index);
    faceFamilies_.removeAt(index);
    fontStyles_.removeAt(index);
    faceIndexes_.removeAt(index);
    entryNames_.removeAt(index);
    entryStyles_.removeAt(index);
    return result;
}

void TFontLoader::RemoveAllFonts()
{
    while (!fontNames_.isEmpty())
        RemoveFont(0);
    fontNames_.clear();
    ttfFileNames_.clear();
    fontFlags_.clear();
    fileIdentities_.clear();
    faceFamilies_.clear();
    fontStyles_.clear();
    faceIndexes_.clear();
    entryNames_.clear();
    entryStyles_.clear();
    // Files retired by earlier switches go too, unless this removal is
    // itself part of a switch.
    if (!FontReleaseDeferred())
        ReleaseRetiredFontResources();
}

QStringList &TFontLoader::GetInstalledFontFamilies(QStringList &list, TFontKinds kinds)
{
    list.clear();
    // The names listed so far: a set look-up, letter case aside, instead of a
    // search through the list, which made long lists cost the square of
    // their length.
    FoldedTextSet listed;
    listed.reserve(256);
    EnumFontFamilies([&list, &listed, kinds](const QString &faceName, int fontType) {
        if (kinds & FontKindBit(FontKindOfType(fontType))) {
            const qsizetype nul = faceName.indexOf(QChar(0));
            const QString name = nul < 0 ? faceName : faceName.left(nul);
            // An empty name never counts as installed.
            if (!name.isEmpty() && listed.insert(name).second)
                list.append(name);
        }
        return 1;
    });
    return list;
}

bool FindPattern(const std::uint8_t *buffer, int highIndex, const QByteArray &pattern, bool caseSensitive,
                 int &position)
{
    position = 0;
    bool found = false;
    const int length = int(pattern.size());
    if (length - 1 > highIndex)
        return false;
    const auto *pat = reinterpret_cast<const std::uint8_t *>(pattern.constData());
    while (position + length - 1 <= highIndex && !found) {
        int k = 0;
        while (k < length) {
            const std::uint8_t a = pat[k];
            const std::uint8_t b = buffer[position + k];
            if (caseSensitive ? a != b : UpCaseUmlaut(a) != UpCaseUmlaut(b))
                break;
            ++k;
        }
        if (k == length)
            found = true;
        else
            ++position;
    }
    if (!found)
        position = -1;
    return found;
}

std::uint8_t UpCaseUmlaut(std::uint8_t c)
{
    switch (c) {
    case 228: return 196; // ä
    case 246: return 214; // ö
    case 252: return 220; // ü
    default:
        return (c >= 'a' && c <= 'z') ? std::uint8_t(c - 'a' + 'A') : c;
    }
}
