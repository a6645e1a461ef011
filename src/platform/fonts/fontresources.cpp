// The system's font resources as the program uses them: resource files,
// temporary registration, installed families, the font change notice.
#include "platform/fonts/fontresources.h"

#include "platform/fonts/fontfacade.h"
#include "platform/fonts/sfntface.h"

#include "platform/system/filenames.h"
#include "platform/system/fileread.h"
#include "platform/system/strings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

#include <sys/stat.h>
#include <utility>

namespace {

constexpr qsizetype MaxStoredNameBytes = 255;

// Registrations made through AddFontResource, by absolute path and face.
struct Registration
{
    int fontId = -1;
    QString family; // private to this registration
    int count = 0;
    QDateTime modified; // the file when its bytes were read
    qint64 size = -1;
};

QHash<QString, Registration> &registrations()
{
    static QHash<QString, Registration> r;
    return r;
}

// Files taken out of the registrations that Qt still holds (see
// TDeferFontRelease), oldest first.
struct Retired
{
    QString key;
    int fontId = -1;
    QString family;
    QDateTime modified; // a file changed since cannot come back as it was
    qint64 size = -1;
};

QList<Retired> &retiredFonts()
{
    static QList<Retired> r;
    return r;
}

int &deferDepth()
{
    static int depth = 0;
    return depth;
}

// Lets go of retired files when the program is about to wait for events: the
// new font has been painted by then.
void releaseWhenIdle()
{
    static bool connected = false;
    if (connected)
        return;
    QAbstractEventDispatcher *dispatcher = QCoreApplication::instance()
                                               ? QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())
                                               : nullptr;
    if (!dispatcher)
        return;
    connected = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] {
        if (!retiredFonts().isEmpty() && deferDepth() == 0) {
            ReleaseRetiredFontResources();
            // Qt reads the font set again at its next look-up: now, while idle.
            QFontDatabase::families();
        }
    });
}

TFontFamilySource &familySource()
{
    static TFontFamilySource s;
    return s;
}

// The UTF-8 bytes of text, at most max bytes, never ending inside a character.
QByteArray utf8Prefix(const QString &text, qsizetype max)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= max)
        return bytes;
    qsizetype cut = max;
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

// The family name without the " [foundry]" Qt appends when foundries differ.
QString withoutFoundry(const QString &family)
{
    if (family.endsWith(QLatin1Char(']'))) {
        const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
        if (open > 0)
            return family.left(open);
    }
    return family;
}

// The name a font file is shown under: fontconfig's first family that still
// says something without its control characters, else the file's name as
// fontconfig names a face without a family name.
QString FamilyForDisplay(const TFontFileFacts &facts, const QString &fontPath)
{
    for (const QString &family : facts.families) {
        const QString shown = ShownFamilyName(family);
        if (!shown.isEmpty())
            return shown;
    }
    return ShownFamilyName(QFileInfo(fontPath).completeBaseName());
}

} // namespace

QString ShownFamilyName(const QString &family)
{
    QString out;
    out.reserve(family.size());
    bool gap = false;
    for (const QChar c : family) {
        if (c.category() == QChar::Other_Control || c.isSpace()) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out.append(QLatin1Char(' '));
        gap = false;
        out.append(c);
    }
    return out;
}

QString ShownStyleName(const QString &style)
{
    const QString shown = ShownFamilyName(style);
    for (const char *regular : {"Regular", "Book", "Normal", "Roman", "Plain", "Standard"})
        if (shown.compare(QLatin1String(regular), Qt::CaseInsensitive) == 0)
            return {};
    return shown;
}

QStringList FontFileFamilies(const QString &path, int faceIndex, const QString &namedAs)
{
    return ShownFamilies(ReadFontFileFacts(path, faceIndex, namedAs));
}

QStringList ShownFamilies(const TFontFileFacts &facts)
{
    QStringList out;
    for (const QString &family : facts.families) {
        const QString shown = ShownFamilyName(family);
        if (!shown.isEmpty() && !out.contains(shown, Qt::CaseInsensitive))
            out.append(shown);
    }
    return out;
}

void UseFontAlone(QFont &font)
{
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
}

int CreateScalableFontResource(unsigned /*hidden*/, const QString &fotPath, const QString &ttfPath,
                               const QString &currentPath, int faceIndex)
{
    if (fotPath.isEmpty() || ttfPath.isEmpty())
        return 0;
    QString fontPath = ttfPath;
    if (QDir::isRelativePath(fontPath) && !currentPath.isEmpty())
        fontPath = QDir(currentPath).filePath(fontPath);
    fontPath = QDir::cleanPath(QFileInfo(fontPath).absoluteFilePath());

    const TFontFileFacts facts = ReadFontFileFacts(fontPath, faceIndex);
    if (!facts.valid)
        return 0;

    QByteArray bytes("ZELVAR FONT RESOURCE 1\n");
    bytes += "FONTRES:";
    bytes += utf8Prefix(FamilyForDisplay(facts, fontPath), MaxStoredNameBytes);
    bytes += '\0';
    bytes += EncodeFileName(fontPath);
    bytes += '\0';

    QFile out(fotPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return 0;
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
        out.remove();
        return 0;
    }
    return 1;
}

static QString ResolveFontFamilyUncached(const QString &faceName);

namespace {
// Resolved face names; the set of families changes only by our own
// registrations, which empty it.
QHash<QString, QString> &resolvedFamilies()
{
    static QHash<QString, QString> cache;
    return cache;
}
} // namespace

namespace {

// Room read beside a font's bytes for the name table it is registered with.
constexpr qsizetype NameTableRoom = 64 * 1024;

QString registrationKey(const QString &path, int faceIndex)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()) + QLatin1Char('\0') + QString::number(faceIndex);
}

// A family name no font on the machine and no other registration has: a
// tag of this run, drawn at random, and a number of the registration. It
// keeps within the 31 characters a face name keeps.
QString privateFamily()
{
    static const QString run = QString::number(QRandomGenerator::system()->generate(), 36);
    static quint64 next = 0;
    return QStringLiteral("Zelvar Face %1 %2").arg(run).arg(++next);
}

} // namespace

int AddFontResource(const QString &path, int faceIndex)
{
    const QFileInfo info(path);
    if (path.isEmpty() || faceIndex < 0 || !IsRegularFile(path))
        return 0;
    const QString key = registrationKey(path, faceIndex);
    auto &regs = registrations();
    const auto it = regs.find(key);
    if (it != regs.end()) {
        ++it->count;
        return 1;
    }
    // A file retired a moment ago, unchanged since, comes back as it was.
    auto &retired = retiredFonts();
    for (qsizetype i = 0; i < retired.size(); ++i) {
        const Retired &r = retired.at(i);
        if (r.key == key && r.size == info.size() && r.modified == info.lastModified()) {
            regs.insert(key, Registration{r.fontId, r.family, 1, r.modified, r.size});
            retired.removeAt(i);
            resolvedFamilies().clear();
            return 1;
        }
    }
    // The face's own bytes under a family of its own: no installed font and
    // no other registration can answer for it, whatever their names.
    struct stat st;
    QByteArray data;
    if (::stat(EncodeFileName(path).constData(), &st) != 0 || st.st_size > MaxFontFileBytes
        || ReadFileHead(path, qint64(st.st_size), data, NameTableRoom) != 0 || data.isEmpty())
        return 0;
    const QString family = privateFamily();
    data = SfntFaceUnderFamily(std::move(data), faceIndex, family);
    if (data.isEmpty())
        return 0;
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return 0;
    if (!QFontDatabase::applicationFontFamilies(id).contains(family)) {
        QFontDatabase::removeApplicationFont(id);
        return 0;
    }
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    regs.insert(key, Registration{id, family, 1, modified, qint64(st.st_size)});
    resolvedFamilies().clear();
    return 1;
}

QString RegisteredFaceFamily(const QString &path, int faceIndex)
{
    if (path.isEmpty())
        return {};
    return registrations().value(registrationKey(path, faceIndex)).family;
}

bool RemoveFontResource(const QString &path, int faceIndex)
{
    if (path.isEmpty())
        return false;
    auto &regs = registrations();
    const QString key = registrationKey(path, faceIndex);
    const auto it = regs.find(key);
    if (it == regs.end())
        return false;
    if (--it->count > 0)
        return true;
    const Registration gone = *it;
    regs.erase(it);
    resolvedFamilies().clear();
    if (deferDepth() == 0)
        return QFontDatabase::removeApplicationFont(gone.fontId);
    retiredFonts().append(Retired{key, gone.fontId, gone.family, gone.modified, gone.size});
    if (retiredFonts().size() > RetiredFontLimit)
        ReleaseRetiredFontResources();
    else
        releaseWhenIdle();
    return true;
}

TDeferFontRelease::TDeferFontRelease()
{
    ++deferDepth();
}

TDeferFontRelease::~TDeferFontRelease()
{
    --deferDepth();
}

bool FontReleaseDeferred()
{
    return deferDepth() > 0;
}

int RetiredFontResourceCount()
{
    return int(retiredFonts().size());
}

void ReleaseRetiredFontResources()
{
    auto &retired = retiredFonts();
    if (retired.isEmpty())
        return;
    const QList<Retired> going = std::exchange(retired, {});
    for (const Retired &r : going)
        QFontDatabase::removeApplicationFont(r.fontId);
    resolvedFamilies().clear();
}

int EnumFontFamilies(const TFontFamilyProc &proc)
{
    const QList<TFontFamilyReport> families = familySource() ? familySource()() : SystemFontFamilies();
    int result = 1;
    for (const TFontFamilyReport &f : families) {
        result = proc(f.faceName, f.fontType);
        if (result == 0)
            break;
    }
    return result;
}

void SetFontFamilySource(TFontFamilySource source)
{
    familySource() = std::move(source);
}

namespace {
TFontFaceSource &faceSource()
{
    static TFontFaceSource s;
    return s;
}
} // namespace

QList<TInstalledFace> InstalledFontFaces()
{
    return faceSource() ? faceSource()() : SystemFontFaces();
}

void SetFontFaceSource(TFontFaceSource source)
{
    faceSource() = std::move(source);
}

QEvent::Type TFontChangeEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void BroadcastFontChange()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A receiver may close or delete windows while we go through them.
    QList<QPointer<QWidget>> targets;
    for (QWidget *w : QApplication::topLevelWidgets())
        targets.append(w);
    for (const QPointer<QWidget> &w : targets) {
        if (!w)
            continue;
        TFontChangeEvent event;
        QCoreApplication::sendEvent(w.data(), &event);
    }
}

QString ResolveFontFamily(const QString &faceName)
{
    if (faceName.isEmpty())
        return faceName;
    auto &cache = resolvedFamilies();
    const auto hit = cache.constFind(faceName);
    if (hit != cache.constEnd())
        return *hit;
    // A family of a registration of ours is its own: no need to ask Qt for
    // every family it knows.
    for (const Registration &r : std::as_const(registrations()))
        if (r.family == faceName)
            return faceName;
    const QString family = ResolveFontFamilyUncached(faceName);
    cache.insert(faceName, family);
    return family;
}

static QString ResolveFontFamilyUncached(const QString &faceName)
{
    const QStringList families = QFontDatabase::families();
    for (const QString &entry : families) {
        const QString family = withoutFoundry(entry);
        if (QString::compare(family, faceName, Qt::CaseInsensitive) == 0)
            return family;
    }
    // Names are shown without control characters, and face names keep 31
    // characters: both sides are compared in the form they are shown and cut.
    const QString wanted = ShownFamilyName(faceName);
    for (const QString &entry : families) {
        const QString family = withoutFoundry(entry);
        if (QString::compare(ShownFamilyName(family), wanted, Qt::CaseInsensitive) == 0)
            return family;
    }
    const QString wantedCut = wanted.left(31);
    for (const QString &entry : families) {
        const QString family = withoutFoundry(entry);
        if (QString::compare(ShownFamilyName(family).left(31), wantedCut, Qt::CaseInsensitive) == 0)
            return family;
    }
    return faceName;
}
