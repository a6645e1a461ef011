// FreeType and fontconfig behind a narrow facade: what a font file says of
// itself, and the system's font set.
#include "platform/fonts/fontfacade.h"

#include "platform/fonts/fontresources.h"
#include "platform/system/filenames.h"
#include "platform/system/translation.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <fontconfig/fcfreetype.h>

namespace {

// RAII holders of the library handles.
struct FtLibraryDeleter { void operator()(FT_Library lib) const { FT_Done_FreeType(lib); } };
struct FtFaceDeleter { void operator()(FT_Face face) const { FT_Done_Face(face); } };
struct FcConfigDeleter { void operator()(FcConfig *config) const { FcConfigDestroy(config); } };
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;

FtLibraryPtr openFreeType()
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return {};
    return FtLibraryPtr(lib);
}

// Which file, in which state: a file written or replaced since has another.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    static FileState of(const struct stat &st)
    {
        return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }
    bool operator==(const FileState &) const = default;
};

// A regular font file opened for reading. Opening never waits: a pipe or
// device that took a font file's name is no font. FreeType reads only the
// parts it needs, straight from the file.
class FontFile
{
public:
    explicit FontFile(const QString &path)
    {
        fd_ = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            size_ = quint64(st.st_size);
            state_ = FileState::of(st);
        }
    }
    ~FontFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FontFile(const FontFile &) = delete;
    FontFile &operator=(const FontFile &) = delete;

    bool ok() const { return size_ > 0; }
    quint64 size() const { return size_; }
    const FileState &state() const { return state_; }

    // count bytes at offset; false when the file has fewer.
    bool read(quint64 offset, void *buffer, size_t count) const
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        return ::pread(fd_, buffer, count, off_t(offset)) == ssize_t(count);
    }

    // A face of the font (-1: only the face count is read); the file must
    // outlive the face.
    FtFacePtr openFace(FT_Library lib, FT_Long faceIndex = 0)
    {
        if (!ok())
            return {};
        stream_ = FT_StreamRec{};
        stream_.size = static_cast<unsigned long>(size_);
        stream_.descriptor.value = fd_;
        stream_.read = [](FT_Stream s, unsigned long offset, unsigned char *buffer, unsigned long count) -> unsigned long {
            if (count == 0) // a seek: 0 means it succeeded
                return offset <= s->size ? 0 : 1;
            const ssize_t n = ::pread(int(s->descriptor.value), buffer, count, off_t(offset));
            return n < 0 ? 0 : static_cast<unsigned long>(n);
        };
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &stream_;
        FT_Face face = nullptr;
        if (FT_Open_Face(lib, &args, faceIndex, &face) != 0)
            return {};
        return FtFacePtr(face);
    }

private:
    int fd_ = -1;
    quint64 size_ = 0;
    FileState state_;
    FT_StreamRec stream_{};
};

// True when every table the font's table directory lists (that of font
// faceIndex of a collection) lies inside the file. FreeType opens some
// truncated files by leaving out what is missing; a cut file is no font for us.
bool tablesInsideFile(const FontFile &file, int faceIndex)
{
    const auto be32 = [](const unsigned char *d) { return quint64(qFromBigEndian<quint32>(d)); };
    unsigned char head[12];
    quint64 dir = 0;
    if (file.read(0, head, 12) && std::memcmp(head, "ttcf", 4) == 0) {
        unsigned char offset[4];
        if (!file.read(12 + 4 * quint64(faceIndex), offset, 4))
            return false;
        dir = be32(offset);
    }
    unsigned char offsetTable[12];
    if (!file.read(dir, offsetTable, 12))
        return false;
    const quint64 tables = qFromBigEndian<quint16>(offsetTable + 4);
    std::vector<unsigned char> records(size_t(16 * tables));
    if (!file.read(dir + 12, records.data(), records.size()))
        return false;
    for (quint64 i = 0; i < tables; ++i) {
        const unsigned char *record = records.data() + 16 * i;
        if (be32(record + 8) + be32(record + 12) > file.size())
            return false;
    }
    return true;
}

// A table of the face as bytes (empty when it has none or it cannot be read).
QByteArray sfntTable(FT_Face face, FT_ULong tag)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0 || length > (64u << 20))
        return {};
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte *>(bytes.data()), &length) != 0)
        return {};
    return bytes;
}

// Big-endian reads that check the offset: false past the end.
bool readU16(const QByteArray &b, quint64 offset, quint16 &value)
{
    if (offset + 2 > quint64(b.size()))
        return false;
    value = qFromBigEndian<quint16>(b.constData() + offset);
    return true;
}

QString tagText(const char *bytes)
{
    QString tag = QString::fromLatin1(bytes, 4);
    for (QChar &c : tag)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            c = QLatin1Char('?');
    return tag;
}

// The feature tags of a GSUB or GPOS table: its FeatureList's records.
void addFeatureTags(const QByteArray &table, QStringList &tags)
{
    quint16 listOffset = 0, count = 0;
    if (!readU16(table, 6, listOffset) || listOffset == 0 || !readU16(table, listOffset, count))
        return;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 record = quint64(listOffset) + 2 + 6 * i;
        if (record + 6 > quint64(table.size()))
            break;
        tags << tagText(table.constData() + record);
    }
}

// The axis tags of an fvar table.
QStringList fvarAxisTags(const QByteArray &table)
{
    QStringList tags;
    quint16 axesOffset = 0, count = 0, size = 0;
    if (!readU16(table, 4, axesOffset) || !readU16(table, 8, count) || !readU16(table, 10, size) || size < 4)
        return tags;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 axis = quint64(axesOffset) + quint64(size) * i;
        if (axis + 4 > quint64(table.size()))
            break;
        tags << tagText(table.constData() + axis);
    }
    return tags;
}

QStringList sortedUnique(QStringList list)
{
    list.sort();
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

QString decodeUtf16BE(const FT_SfntName &n)
{
    QString out(qsizetype(n.string_len / 2), Qt::Uninitialized);
    QChar *to = out.data();
    for (FT_UInt i = 0; i + 1 < n.string_len; i += 2)
        *to++ = QChar(char16_t((n.string[i] << 8) | n.string[i + 1]));
    return out;
}

// A name-table entry, decoded; empty when its encoding is not one we read.
QString decodeName(const FT_SfntName &n)
{
    if (n.platform_id == TT_PLATFORM_MICROSOFT
        && (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_SYMBOL_CS))
        return decodeUtf16BE(n);
    if (n.platform_id == TT_PLATFORM_APPLE_UNICODE)
        return decodeUtf16BE(n);
    if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN)
        return QString::fromLatin1(reinterpret_cast<const char *>(n.string), qsizetype(n.string_len));
    return {};
}

// Lower ranks win: English Windows names, other Windows names, Unicode, Mac Roman.
int nameRank(const FT_SfntName &n)
{
    if (n.platform_id == TT_PLATFORM_MICROSOFT)
        return (n.language_id & 0x3FF) == 0x09 ? (n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 0 : 1) : 2;
    if (n.platform_id == TT_PLATFORM_APPLE_UNICODE)
        return 3;
    return n.language_id == TT_MAC_LANGID_ENGLISH ? 4 : 5;
}

// The best-ranked non-empty entry of each name id up to LastNameId, read in
// one pass over the name table.
constexpr FT_UShort LastNameId = TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY;
struct NameTable
{
    QString names[LastNameId + 1];

    explicit NameTable(FT_Face face)
    {
        int ranks[LastNameId + 1];
        std::fill(std::begin(ranks), std::end(ranks), 100);
        const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
        for (FT_UInt i = 0; i < count; ++i) {
            FT_SfntName n;
            if (FT_Get_Sfnt_Name(face, i, &n) != 0 || n.name_id > LastNameId)
                continue;
            const int rank = nameRank(n);
            if (rank >= ranks[n.name_id])
                continue;
            const QString text = decodeName(n).trimmed();
            if (!text.isEmpty()) {
                names[n.name_id] = text;
                ranks[n.name_id] = rank;
            }
        }
    }
    const QString &operator[](FT_UShort id) const { return names[id]; }
};

QString patternString(FcPattern *p, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

bool patternBool(FcPattern *p, const char *object, bool fallback)
{
    FcBool value = FcFalse;
    if (FcPatternGetBool(p, object, 0, &value) != FcResultMatch)
        return fallback;
    return value != FcFalse;
}

int faceFontType(FcPattern *p)
{
    const bool scalable = patternBool(p, FC_SCALABLE, patternBool(p, FC_OUTLINE, false));
    if (!scalable)
        return FontTypeRaster;
    FcChar8 *format = nullptr;
    if (patternBool(p, FC_OUTLINE, true) && FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch
        && format && qstrcmp(reinterpret_cast<const char *>(format), "TrueType") == 0)
        return FontTypeTrueType;
    return 0;
}

// fontconfig's query of a face builds the face's character set from its
// character maps, most of the query's cost. The family names do not depend
// on it: while this guard lives the face shows no character map, so the
// query leaves the set empty. The face is ours alone and gets its maps back
// before anything else sees it.
class CharmapsHidden
{
public:
    explicit CharmapsHidden(FT_Face face) : face_(face), count_(face->num_charmaps), selected_(face->charmap)
    {
        face_->num_charmaps = 0;
        face_->charmap = nullptr;
    }
    ~CharmapsHidden()
    {
        face_->num_charmaps = count_;
        face_->charmap = selected_;
    }
    CharmapsHidden(const CharmapsHidden &) = delete;
    CharmapsHidden &operator=(const CharmapsHidden &) = delete;

private:
    FT_Face face_;
    FT_Int count_;
    FT_CharMap selected_;
};

// The family and style names fontconfig gives the face, each in its order:
// the names Qt registers the file under (the first family is the one it
// reports). fontconfig decodes every name encoding itself and, for a face
// without any family name, names it after the file (path).
struct FaceNames
{
    QStringList families;
    QStringList styles;
};

QStringList patternStrings(FcPattern *p, const char *object)
{
    QStringList out;
    FcChar8 *value = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i)
        if (value && *value)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(value)));
    return out;
}

FaceNames fontconfigNames(FT_Face face, const QString &path)
{
    FaceNames out;
    const QByteArray file = EncodeFileName(path);
    FcPattern *p = nullptr;
    {
        const CharmapsHidden hidden(face);
        p = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8 *>(file.constData()), 0, nullptr);
    }
    if (!p)
        return out;
    out.families = patternStrings(p, FC_FAMILY);
    out.styles = patternStrings(p, FC_STYLE);
    FcPatternDestroy(p);
    return out;
}

QStringList fontconfigFamilies(FT_Face face, const QString &path)
{
    return fontconfigNames(face, path).families;
}

// The last few font files read, as they were: loading a font reads its facts
// several times over (for its name, the installed check and the facts shown),
// and a file is read once as long as it stays the same.
class RecentFileFacts
{
public:
    struct Key
    {
        QString path;
        int faceIndex = 0;
        QString namedAs;
        FileState state;
        bool operator==(const Key &) const = default;
    };

    bool find(const Key &key, TFontFileFacts &facts)
    {
        const QMutexLocker lock(&mutex_);
        for (const auto &[k, f] : entries_)
            if (k == key) {
                facts = f;
                return true;
            }
        return false;
    }
    void keep(const Key &key, const TFontFileFacts &facts)
    {
        const QMutexLocker lock(&mutex_);
        if (entries_.size() >= Size)
            entries_.erase(entries_.begin());
        entries_.emplace_back(key, facts);
    }

private:
    static constexpr size_t Size = 4;
    QMutex mutex_;
    std::vector<std::pair<Key, TFontFileFacts>> entries_;
};

RecentFileFacts &recentFileFacts()
{
    static RecentFileFacts recent;
    return recent;
}

TFontFileFacts readFontFileFacts(FontFile &file, int faceIndex, const QString &namedAs)
{
    TFontFileFacts facts;
    const FtLibraryPtr lib = openFreeType();
    if (!lib)
        return facts;
    const FtFacePtr face = file.openFace(lib.get(), faceIndex);
    if (!face || !FT_IS_SFNT(face.get()) || !FT_IS_SCALABLE(face.get()) || !tablesInsideFile(file, faceIndex))
        return facts;
    const char *format = FT_Get_Font_Format(face.get());
    if (!format || (qstrcmp(format, "TrueType") != 0 && qstrcmp(format, "CFF") != 0))
        return facts;
    facts.valid = true;
    facts.cffOutlines = qstrcmp(format, "CFF") == 0;
    FaceNames names = fontconfigNames(face.get(), namedAs);
    facts.families = std::move(names.families);
    facts.family = facts.families.value(0);
    facts.styles = std::move(names.styles);
    facts.style = facts.styles.value(0);
    return facts;
}

} // namespace

TFontFileFacts ReadFontFileFacts(const QString &path, int faceIndex, const QString &namedAs)
{
    TFontFileFacts facts;
    if (faceIndex < 0 || faceIndex > 0xFFFF)
        return facts;
    FontFile file(path);
    if (!file.ok())
        return facts;
    const RecentFileFacts::Key key{path, faceIndex, namedAs, file.state()};
    if (recentFileFacts().find(key, facts))
        return facts;
    facts = readFontFileFacts(file, faceIndex, namedAs.isEmpty() ? path : namedAs);
    recentFileFacts().keep(key, facts);
    return facts;
}

QString FontFileTooLarge(const QString &path)
{
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= MaxFontFileBytes)
        return {};
    return Tr(QStringLiteral("it is too large for a font: %1, at most %2 MiB"))
        .arg(QLocale().formattedDataSize(qint64(st.st_size), 1, QLocale::DataSizeIecFormat))
        .arg(MaxFontFileBytes >> 20);
}

QString FontFileProblem(const QString &path, int faceIndex)
{
    const QByteArray name = EncodeFileName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return Tr(QStringLiteral("it cannot be found (%1)")).arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return Tr(QStringLiteral("it is no regular file"));
    if (st.st_size == 0)
        return Tr(QStringLiteral("the file is empty"));
    if (const QString tooLarge = FontFileTooLarge(path); !tooLarge.isEmpty())
        return tooLarge;
    FontFile file(path);
    if (!file.ok())
        return Tr(QStringLiteral("it cannot be read (%1)")).arg(QString::fromLocal8Bit(std::strerror(errno)));
    const FtLibraryPtr lib = openFreeType();
    if (!lib)
        return Tr(QStringLiteral("the font library cannot start"));
    const FtFacePtr face = file.openFace(lib.get(), faceIndex);
    if (!face) {
        if (faceIndex > 0 && file.openFace(lib.get(), 0))
            return Tr(QStringLiteral("it has no face %1")).arg(faceIndex + 1);
        // A TrueType or OpenType file (or a collection) whose tables run past its end.
        char magic[4];
        const bool sfnt = file.read(0, magic, 4)
                          && (std::memcmp(magic, "\0\1\0\0", 4) == 0 || std::memcmp(magic, "OTTO", 4) == 0
                              || std::memcmp(magic, "true", 4) == 0 || std::memcmp(magic, "ttcf", 4) == 0);
        if (sfnt && !tablesInsideFile(file, faceIndex))
            return Tr(QStringLiteral("it is cut short: a part of it lies beyond the end of the file"));
        return Tr(QStringLiteral("it is no font file the font system knows"));
    }
    if (!FT_IS_SFNT(face.get()) || !FT_IS_SCALABLE(face.get()))
        return Tr(QStringLiteral("it is no TrueType or OpenType font"));
    const char *format = FT_Get_Font_Format(face.get());
    if (!format || (qstrcmp(format, "TrueType") != 0 && qstrcmp(format, "CFF") != 0))
        return Tr(QStringLiteral("its outlines are neither TrueType nor CFF"));
    if (!tablesInsideFile(file, faceIndex))
        return Tr(QStringLiteral("it is cut short: a part of it lies beyond the end of the file"));
    return {};
}

QList<TFontFaceName> FontFileFaces(const QString &path)
{
    QList<TFontFaceName> out;
    const FtLibraryPtr lib = openFreeType();
    if (!lib)
        return out;
    FontFile file(path);
    FT_Long count = 0;
    if (const FtFacePtr first = file.openFace(lib.get(), -1))
        count = first->num_faces;
    // A collection whose first font is damaged: FreeType gives no count,
    // the collection's header does.
    unsigned char head[12];
    if (count <= 1 && file.read(0, head, 12) && std::memcmp(head, "ttcf", 4) == 0)
        count = FT_Long(quint32(head[8]) << 24 | quint32(head[9]) << 16 | quint32(head[10]) << 8 | head[11]);
    // A damaged count must not make us open thousands of faces.
    count = std::min<FT_Long>(count, 1024);
    bool anyLoads = false;
    for (FT_Long i = 0; i < count; ++i) {
        const FtFacePtr face = file.openFace(lib.get(), i);
        if (!face) {
            out.append({QString(), QString(), false});
            continue;
        }
        anyLoads = true;
        out.append({fontconfigFamilies(face.get(), path).value(0),
                    face->style_name ? QString::fromUtf8(face->style_name) : QString()});
    }
    if (!anyLoads)
        out.clear();
    return out;
}

namespace {

// Calls visit(count) once, then visit(pattern) for every face of
// fontconfig's system font set, holding a reference to the configuration in
// use (Qt's as well) meanwhile: the patterns' strings stay valid until the end.
template <typename Count, typename Visit>
void forEachSystemFace(Count count, Visit visit)
{
    const FcConfigPtr config(FcConfigReference(nullptr));
    FcFontSet *set = config ? FcConfigGetFonts(config.get(), FcSetSystem) : nullptr;
    if (!set)
        return;
    count(set->nfont);
    for (int i = 0; i < set->nfont; ++i)
        visit(set->fonts[i]);
}

} // namespace

QList<TFontFamilyReport> SystemFontFamilies()
{
    QList<TFontFamilyReport> out;
    // Faces are told apart by their family's bytes, which stay in the font
    // set while it is read: a family is decoded once, not per face.
    QHash<QByteArrayView, qsizetype> index;
    forEachSystemFace([&index](int faces) { index.reserve(faces); },
                      [&index, &out](FcPattern *p) {
                          FcChar8 *family = nullptr;
                          if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family || !*family)
                              return;
                          const QByteArrayView key(reinterpret_cast<const char *>(family));
                          const int type = faceFontType(p);
                          const auto it = index.constFind(key);
                          if (it == index.constEnd()) {
                              index.insert(key, out.size());
                              out.append({QString::fromUtf8(key), type});
                          } else {
                              out[*it].fontType |= type;
                          }
                      });
    return out;
}

QList<TInstalledFace> SystemFontFaces()
{
    QList<TInstalledFace> out;
    forEachSystemFace([&out](int faces) { out.reserve(faces); },
                      [&out](FcPattern *p) {
                          TInstalledFace face{patternStrings(p, FC_FAMILY), patternStrings(p, FC_STYLE),
                                              patternString(p, FC_FILE)};
                          if (!face.families.isEmpty())
                              out.append(std::move(face));
                      });
    return out;
}

bool TFontFacts::Covers(char32_t code) const
{
    return std::binary_search(coverage.cbegin(), coverage.cend(), code);
}

TFontFacts ReadFontFacts(const QString &path, int faceIndex)
{
    TFontFacts facts;
    facts.path = path;
    facts.faceIndex = faceIndex;
    const QFileInfo info(path);
    if (info.isFile()) {
        facts.fileSize = info.size();
        facts.modified = info.lastModified();
    }
    const FtLibraryPtr lib = openFreeType();
    if (!lib)
        return facts;
    FontFile file(path);
    const FtFacePtr face = file.openFace(lib.get(), faceIndex);
    if (!face)
        return facts;
    FT_Face f = face.get();
    facts.loaded = true;
    // The family as fontconfig and so Qt name it; the name table's as a fallback.
    const TFontFileFacts fileFacts = ReadFontFileFacts(path, faceIndex);
    facts.family = fileFacts.valid ? fileFacts.family : fontconfigFamilies(f, path).value(0);
    const NameTable names(f);
    if (facts.family.isEmpty())
        facts.family = names[TT_NAME_ID_TYPOGRAPHIC_FAMILY];
    if (facts.family.isEmpty())
        facts.family = names[TT_NAME_ID_FONT_FAMILY];
    facts.style = names[TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY];
    if (facts.style.isEmpty())
        facts.style = names[TT_NAME_ID_FONT_SUBFAMILY];
    if (facts.style.isEmpty() && f->style_name)
        facts.style = QString::fromUtf8(f->style_name);
    facts.fullName = names[TT_NAME_ID_FULL_NAME];
    facts.version = names[TT_NAME_ID_VERSION_STRING];
    if (const char *ps = FT_Get_Postscript_Name(f))
        facts.postScriptName = QString::fromLatin1(ps);
    facts.designer = names[TT_NAME_ID_DESIGNER];
    facts.manufacturer = names[TT_NAME_ID_MANUFACTURER];
    facts.copyright = names[TT_NAME_ID_COPYRIGHT];
    facts.licence = names[TT_NAME_ID_LICENSE];
    facts.licenceUrl = names[TT_NAME_ID_LICENSE_URL];
    facts.vendorUrl = names[TT_NAME_ID_VENDOR_URL];
    facts.designerUrl = names[TT_NAME_ID_DESIGNER_URL];
    facts.trademark = names[TT_NAME_ID_TRADEMARK];
    facts.glyphCount = f->num_glyphs;
    // FreeType's version 0xFFFF marks an OS/2 table it made up for a font
    // without one. It also fills the fields of a table shorter than they
    // are from what follows it in the file: such a table (shorter than the
    // 78 bytes of version 0, or 86 with the code pages) tells nothing.
    FT_ULong os2Length = 0; // bytes, as the table directory gives it
    if (FT_Load_Sfnt_Table(f, TTAG_OS2, 0, nullptr, &os2Length) != 0)
        os2Length = 0;
    if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFFu && os2Length >= 78) {
        facts.hasOs2 = true;
        facts.fsType = os2->fsType;
        facts.unicodeRange[0] = quint32(os2->ulUnicodeRange1);
        facts.unicodeRange[1] = quint32(os2->ulUnicodeRange2);
        facts.unicodeRange[2] = quint32(os2->ulUnicodeRange3);
        facts.unicodeRange[3] = quint32(os2->ulUnicodeRange4);
        if (os2->version >= 1 && os2Length >= 86) {
            facts.hasCodePages = true;
            facts.codePageRange[0] = quint32(os2->ulCodePageRange1);
            facts.codePageRange[1] = quint32(os2->ulCodePageRange2);
        }
    }
    if (const auto *head = static_cast<const TT_Header *>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD)))
        facts.revision = double(head->Font_Revision) / 65536.0;
    facts.metrics = ReadVerticalMetrics(f->units_per_EM, sfntTable(f, TTAG_hhea), sfntTable(f, TTAG_OS2),
                                        sfntTable(f, TTAG_head));
    addFeatureTags(sfntTable(f, TTAG_GSUB), facts.featureTags);
    addFeatureTags(sfntTable(f, TTAG_GPOS), facts.featureTags);
    facts.featureTags = sortedUnique(facts.featureTags);
    facts.axisTags = sortedUnique(fvarAxisTags(sfntTable(f, TTAG_fvar)));
    // The characters the Unicode character map maps to a glyph of their own.
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0) {
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(f, &glyph); glyph != 0; code = FT_Get_Next_Char(f, code, &glyph)) {
            if (code <= 0x10FFFF && glyph < FT_UInt(f->num_glyphs))
                facts.coverage.append(char32_t(code));
        }
        // Character maps list their codes in order; a damaged one may not.
        if (!std::is_sorted(facts.coverage.cbegin(), facts.coverage.cend()))
            std::sort(facts.coverage.begin(), facts.coverage.end());
        facts.coverage.erase(std::unique(facts.coverage.begin(), facts.coverage.end()), facts.coverage.end());
    }
    return facts;
}

QString InstalledFamilyFile(const QString &family, int *faceIndex)
{
    if (faceIndex)
        *faceIndex = 0;
    const FcConfigPtr config(FcConfigReference(nullptr));
    if (!config || family.isEmpty())
        return {};
    struct PatternDeleter { void operator()(FcPattern *p) const { FcPatternDestroy(p); } };
    struct ObjectSetDeleter { void operator()(FcObjectSet *s) const { FcObjectSetDestroy(s); } };
    struct FontSetDeleter { void operator()(FcFontSet *s) const { FcFontSetDestroy(s); } };
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    if (!pattern)
        return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, static_cast<char *>(nullptr)));
    // Only the family's own faces: a match would give another family's file
    // for a name that is not installed.
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(config.get(), pattern.get(), objects.get()));
    if (!set || set->nfont == 0)
        return {};
    // The face nearest to regular: upright, normal weight and width.
    const auto distance = [](FcPattern *p) {
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        FcPatternGetInteger(p, FC_WIDTH, 0, &width);
        return std::abs(weight - FC_WEIGHT_REGULAR) + 1000 * std::abs(slant - FC_SLANT_ROMAN)
               + std::abs(width - FC_WIDTH_NORMAL);
    };
    FcPattern *best = nullptr;
    QString bestFile;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        const QString file = patternString(p, FC_FILE);
        if (file.isEmpty())
            continue;
        // Ties go to the lower file name, so that the choice does not hang on the set's order.
        if (!best || distance(p) < distance(best) || (distance(p) == distance(best) && file < bestFile)) {
            best = p;
            bestFile = file;
        }
    }
    if (best && faceIndex) {
        int index = 0;
        FcPatternGetInteger(best, FC_INDEX, 0, &index);
        *faceIndex = index & 0xFFFF; // the upper bits name a variable instance
    }
    return bestFile;
}
