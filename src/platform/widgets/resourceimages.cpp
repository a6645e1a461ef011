// The program's pictures, cursors and icons from its resources.
#include "platform/widgets/resourceimages.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPoint>

namespace {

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

} // namespace

QPixmap LoadPicture(const QString &path)
{
    // Asked without a format, or allowed to guess it, Qt loads every image
    // plugin (SVG, JPEG, GIF, ICO) to ask whether it reads the file: some
    // milliseconds at start for pictures whose format the name tells.
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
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
