/*
 * Turns picture names into pixmaps, icons and cursors read from the Qt resource system. Bitmap and
 * cursor names are upper-cased before the lookup because resource paths are case-sensitive, so the
 * stored files need upper-case names with a lower-case extension. A picture that cannot be found
 * gives a null pixmap, an empty icon or the arrow cursor, never an error.
 */
#include "platform/resourceimages.h"

#include <QFileInfo>
#include <QPoint>

namespace {

QString resourcePath(const QString &folder, const QString &name)
{
    // The order decides when both files exist: the .bmp wins.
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

QPixmap LoadBitmapResource(const QString &name)
{
    const QString path = resourcePath(QStringLiteral("bitmaps"), name.toUpper());
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QIcon LoadToolButtonIcon(const QString &name)
{
    QIcon icon;
    const QPixmap normal = LoadBitmapResource(name);
    if (normal.isNull())
        return icon;
    icon.addPixmap(normal, QIcon::Normal);
    // Without a picture of its own for this state, QIcon derives a greyed one from the normal
    // pixmap.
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
    const QPixmap picture(path);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    // The comparison in hotSpot is exact, so it needs the upper-cased name: "zoom" passed as it
    // came would give 0,0 instead of 12,12.
    const QPoint hot = hotSpot(upper);
    return QCursor(picture, hot.x(), hot.y());
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const char *size : {"16", "32", "48", "128"}) {
        const QString p = QStringLiteral(":/icons/zelvar-%1.png").arg(QLatin1String(size));
        if (QFileInfo::exists(p))
            icon.addFile(p);
    }
    return icon;
}
