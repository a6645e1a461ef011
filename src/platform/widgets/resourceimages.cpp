// The program's pictures, cursors and icons from its resources.
#include "platform/widgets/resourceimages.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPoint>

#include <png.h>

namespace {

// The program's pictures are small; a file or a picture far larger is no
// picture of ours, and is not read.
constexpr qint64 MaxPictureFileSize = 16 << 20;
constexpr png_uint_32 MaxPictureSide = 4096;

QString resourcePath(const QString &folder, const QString &name)
{
    for (const char *ext : {".bmp", ".png"}) {
        const QString p = QStringLiteral(":/") + folder + QLatin1Char('/') + name + QLatin1String(ext);
        if (QFileInfo::exists(p))
            return p;
    }
    return {};
}

// Hot spots of the cursor pictures, in pixels from the top-left corner.
QPoint hotSpot(const QString &name)
{
    if (name == QLatin1String("ZOOM"))
        return {12, 12}; // the centre of the magnifier's lens
    return {0, 0};       // the hand points with its top-left corner
}

// A PNG picture decoded by libpng itself. Qt's reader, even told the format,
// first reads the description of every image plugin (SVG, JPEG, GIF, ICO),
// which cost the program's start about half a millisecond; the pictures of
// the window are all PNG. Null when the bytes are no PNG libpng reads.
QImage decodePng(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxPictureFileSize)
        return {};
    const QByteArray bytes = file.readAll();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size())))
        return {};
    // Qt's 32-bit ARGB is, byte by byte on a little-endian machine, blue,
    // green, red and alpha, unpremultiplied.
    png.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image;
    if (png.width <= MaxPictureSide && png.height <= MaxPictureSide)
        image = QImage(int(png.width), int(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    if (!png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr))
        return {};
    return image;
}

} // namespace

QPixmap LoadPicture(const QString &path)
{
    const QString format = QFileInfo(path).suffix().toLower();
    if (format == QLatin1String("png"))
        return QPixmap::fromImage(decodePng(path));
    // Other formats go through Qt, told the format: allowed to guess it, Qt
    // would load every image plugin to ask whether it reads the file.
    QImageReader reader(path, format.toLatin1());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap LoadBitmapResource(const QString &name)
{
    const QString path = resourcePath(QStringLiteral("bitmaps"), name.toUpper());
    return path.isEmpty() ? QPixmap() : LoadPicture(path);
}

QPixmap TintPicture(const QPixmap &picture, const QColor &colour)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(line[x]));
    }
    return QPixmap::fromImage(image);
}

QIcon LoadToolButtonIcon(const QString &name)
{
    QIcon icon;
    const QPixmap normal = LoadBitmapResource(name);
    if (normal.isNull())
        return icon;
    icon.addPixmap(normal, QIcon::Normal);
    const QPixmap disabled = LoadBitmapResource(name + QStringLiteral("_DISABLED"));
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

QCursor LoadCursorResource(const QString &name)
{
    const QString upper = name.toUpper();
    const QString path = resourcePath(QStringLiteral("cursors"), upper);
    if (path.isEmpty())
        return QCursor(Qt::ArrowCursor);
    const QPixmap picture = LoadPicture(path);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    const QPoint hot = hotSpot(upper);
    return QCursor(picture, hot.x(), hot.y());
}

QIcon ProgramIcon()
{
    // Decoded once: the application and its main window both ask for it at start.
    static const QIcon icon = [] {
        QIcon i;
        for (const char *size : {"16", "32", "48", "128"}) {
            const QString p = QStringLiteral(":/icons/zelvar-%1.png").arg(QLatin1String(size));
            const QPixmap picture = LoadPicture(p);
            if (!picture.isNull())
                i.addPixmap(picture);
        }
        return i;
    }();
    return icon;
}
