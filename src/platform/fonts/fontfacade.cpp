#include "platform/fonts/fontfacade.h"

#include "platform/fonts/fontresources.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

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

// A regular font file opened for reading. Opening never waits: a pipe or
// device that took a font file's name is no font. FreeType reads only the
// parts it needs, straight from the file.
class FontFile
{
public:
    explicit FontFile(const QString &path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            size_ = quint64(st.st_size);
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

    // count bytes at offset; false when the file has fewer.
    bool read(quint64 offset, void *buffer, size_t count) const
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        return ::pread(fd_, buffer, count, off_t(offset)) == ssize_t(count);
    }

    // Face 0 of the font; the file must outlive the face.
    FtFacePtr openFace(FT_Library lib)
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
        if (FT_Open_Face(lib, &args, 0, &face) != 0)
            return {};
        return FtFacePtr(face);
    }

private:
    int fd_ = -1;
    quint64 size_ = 0;
    FT_StreamRec stream_{};
};

// True when every table the font's table directory lists (that of the first
// font of a collection) lies inside the file. FreeType opens some truncated
// files by leaving out what is missing; a cut file is no font for us.
bool tablesInsideFile(const FontFile &file)
{
    const auto be32 = [](const unsigned char *d) { return quint64(qFromBigEndian<quint32>(d)); };
    unsigned char head[16];
    quint64 dir = 0;
    if (file.read(0, head, 16) && std::memcmp(head, "ttcf", 4) == 0)
        dir = be32(head + 12);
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

// The family names fontconfig gives the face, in its order: the names Qt
// registers the file under (the first is the family it reports). fontconfig
// decodes every name encoding itself and, for a face without any family
// name, names it after the file.
QStringList fontconfigFamilies(FT_Face face, const QString &path)
{
    QStringList out;
    const QByteArray file = QFile::encodeName(path);
    FcPattern *p = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8 *>(file.constData()), 0, nullptr);
    if (!p)
        return out;
    FcChar8 *value = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (value && *value)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(value)));
    FcPatternDestroy(p);
    return out;
}

} // namespace

TFontFileFacts ReadFontFileFacts(const QString &path)
{
    TFontFileFacts facts;
    const FtLibraryPtr lib = openFreeType();
    if (!lib)
        return facts;
    FontFile file(path);
    const FtFacePtr face = file.openFace(lib.get());
    if (!face || !FT_IS_SFNT(face.get()) || !FT_IS_SCALABLE(face.get()) || !tablesInsideFile(file))
        return facts;
    const char *format = FT_Get_Font_Format(face.get());
    if (!format || (qstrcmp(format, "TrueType") != 0 && qstrcmp(format, "CFF") != 0))
        return facts;
    facts.valid = true;
    facts.families = fontconfigFamilies(face.get(), path);
    facts.family = facts.families.value(0);
    return facts;
}

QList<TFontFamilyReport> SystemFontFamilies()
{
    QList<TFontFamilyReport> out;
    // A reference to the configuration in use (Qt's as well), held while we read it.
    const FcConfigPtr config(FcConfigReference(nullptr));
    if (!config)
        return out;
    FcFontSet *set = FcConfigGetFonts(config.get(), FcSetSystem);
    if (!set)
        return out;
    // Faces are told apart by their family's bytes, which stay in the font
    // set while the reference is held: a family is decoded once, not per face.
    QHash<QByteArrayView, qsizetype> index;
    index.reserve(set->nfont);
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        FcChar8 *family = nullptr;
        if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch || !family || !*family)
            continue;
        const QByteArrayView key(reinterpret_cast<const char *>(family));
        const int type = faceFontType(p);
        const auto it = index.constFind(key);
        if (it == index.constEnd()) {
            index.insert(key, out.size());
            out.append({QString::fromUtf8(key), type});
        } else {
            out[*it].fontType |= type;
        }
    }
    return out;
}
