// The compare window's fonts and the drawing of their blocks.
#include "compare/comparefonts.h"

#include "fontres/shownfont.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/translation.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QImage>

namespace {

// Keeps an ordered list of fonts to compare and paints them, either as blocks one under the other
// or as two texts on a shared baseline. Adding a file checks it, reads its names and registers the
// face; a face that fails stays in the list with its error, and removal undoes a successful
// registration. The drawing function takes those entries and asks a drawer for ascents, heights
// and text, while it paints the labels itself. The family drawer resolves fonts and metrics
// through one cache, which its measuring and drawing calls share, so a redraw with the same
// families, size and resolution resolves nothing anew.
constexpr int LabelPoints = 8;
constexpr int Padding = CompareBlockPadding;

// Built on the painter's current font, so the label follows whatever font is set on the painter at
// the time of the call.
QFont labelFont(const QPainter &painter)
{
    return CompareLabelFont(painter.font());
}

QFont textFont(const TCompareFont &font, int points)
{
    QFont base;
    base.setPointSize(points);
    return FontOfFamily(base, font.drawFamily, true);
}

} // namespace

QFont CompareLabelFont(const QFont &windowFont)
{
    QFont f = windowFont;
    f.setPointSize(LabelPoints);
    f.setBold(false);
    return f;
}

QString TCompareFont::Name() const
{
    return style.isEmpty() ? family : family + QLatin1Char(' ') + style;
}

QString TCompareFont::Label() const
{
    // A file that failed its check has neither family nor style, so its bare file name stands in
    // for the name.
    const QString name = Name().isEmpty() ? QFileInfo(file).fileName() : Name();
    if (file.isEmpty())
        return name + Tr(QStringLiteral(", installed"));
    // Faces count from 0 but are shown from 1: face 1 reads "(face 2)", and face 0 gets no suffix.
    return name + QStringLiteral(", ") + QDir::toNativeSeparators(file)
           + (face > 0 ? Tr(QStringLiteral(" (face %1)")).arg(face + 1) : QString());
}

TCompareList::~TCompareList()
{
    Clear();
}

bool TCompareList::AddFile(const QString &file, int face)
{
    if (Full())
        return false;
    // Made absolute before the duplicate check, so a relative and a full spelling of one path
    // compare equal.
    const QString path = QFileInfo(file).absoluteFilePath();
    for (const TCompareFont &f : fonts_)
        if (f.file == path && f.face == face)
            return false;
    TCompareFont font;
    font.file = path;
    font.face = face;
    font.error = FontFileProblem(path, face);
    // Names are read and the face registered only when the check found no problem. A face refused
    // at registration keeps its names but gains an error, so its label still says which font it
    // is.
    if (font.error.isEmpty()) {
        const TFontFileFacts facts = ReadFontFileFacts(path, face);
        font.family = ShownFamilies(facts).value(0);
        font.style = ShownStyleName(facts.style);
        if (AddFontResource(path, face) != 0) {
            // Set only after a successful registration, because Remove relies on it to release
            // exactly what was registered here.
            font.registered = true;
            font.drawFamily = RegisteredFaceFamily(path, face);
        } else {
            font.error = Tr(QStringLiteral("the font system does not take it"));
        }
    }
    fonts_.append(font);
    return true;
}

bool TCompareList::AddInstalledFamily(const QString &family)
{
    if (Full() || family.isEmpty())
        return false;
    // Compares installed entries only, ignoring case; a file of the same family may stand beside
    // the installed one.
    for (const TCompareFont &f : fonts_)
        if (f.installedFamily && f.family.compare(family, Qt::CaseInsensitive) == 0)
            return false;
    TCompareFont font;
    font.installedFamily = true;
    font.family = family;
    // The entry's registered flag stays false, so Remove never releases a font that this list did
    // not register.
    font.drawFamily = ResolveFontFamily(family);
    int face = 0;
    font.file = InstalledFamilyFile(family, &face);
    font.face = face;
    fonts_.append(font);
    return true;
}

void TCompareList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Taken out as a copy, since the path and face are still needed for the release after the
    // entry has left the list.
    const TCompareFont font = fonts_.takeAt(index);
    if (font.registered)
        RemoveFontResource(font.file, font.face);
}

bool TCompareList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        return false;
    // The target is the index after the move: with A, B, C, moving 0 to 2 gives B, C, A.
    fonts_.move(from, to);
    return true;
}

void TCompareList::Clear()
{
    // Goes through Remove so that each registered face is released, and from the end so that no
    // entries have to shift.
    while (!fonts_.isEmpty())
        Remove(Count() - 1);
}

// The result refers into the cache, and a later insertion may move the entries. Use it at once or
// copy what is needed; don't hold it across another call that can insert.
const TFamilyBlockDrawer::Sized &TFamilyBlockDrawer::sized(QPainter &painter, const TCompareFont &font,
                                                         int points) const
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    // The resolution is part of the key because the same point size gives different pixel metrics
    // on another device, such as a screen and a printer.
    const QString key = font.drawFamily + QLatin1Char('\n') + QString::number(points) + QLatin1Char('@')
                        + QString::number(dpi);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        Sized s;
        s.font = textFont(font, points);
        const QFontMetrics m(s.font, painter.device());
        s.ascent = m.ascent();
        s.height = m.height();
        it = cache_.insert(key, s);
    }
    return *it;
}

int TFamilyBlockDrawer::BlockHeight(QPainter &painter, const TCompareFont &font, const QString &, int points) const
{
    // The label's line: the label font, kept like the fonts of the faces.
    const QFont labelF = labelFont(painter);
    // The label shares the cache with the text fonts. Its key starts with a line break followed by
    // "label", while a text key has the size in digits after its line break, so the two cannot
    // collide even for an empty family.
    const QString key = QStringLiteral("\nlabel@%1\n").arg(painter.device() ? painter.device()->logicalDpiY() : 0)
                        + labelF.key();
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        Sized s;
        s.height = QFontMetrics(labelF, painter.device()).height();
        it = cache_.insert(key, s);
    }
    // Copied out before sized() is called below, since that may insert into the same cache and
    // invalidate the iterator.
    const int label = it->height;
    // A broken font takes two label lines, its name and the problem, each with one padding above.
    // With labels 12 pixels high that is 2 * 12 + 2 * 4 = 32, just what drawing two labels uses
    // up.
    if (font.Broken())
        return 2 * label + 2 * Padding;
    return label + sized(painter, font, points).height + 2 * Padding;
}

void TFamilyBlockDrawer::DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x,
                                  int baseline, const QColor &color) const
{
    // The painter's font must come back afterwards: BlockHeight derives the label font from it,
    // and would otherwise measure labels in the compared font.
    painter.save();
    painter.setFont(sized(painter, font, points).font);
    painter.setPen(color);
    painter.drawText(x, baseline, text);
    painter.restore();
}

int TFamilyBlockDrawer::Ascent(QPainter &painter, const TCompareFont &font, int points) const
{
    return sized(painter, font, points).ascent;
}

int TFamilyBlockDrawer::TextWidth(QPainter &painter, const TCompareFont &font, const QString &text, int points) const
{
    return QFontMetrics(sized(painter, font, points).font, painter.device()).horizontalAdvance(text);
}

QColor OverlayFirstColor()
{
    return QColor(0xC0, 0x10, 0x10, 0xC0);
}

QColor OverlaySecondColor()
{
    return QColor(0x10, 0x40, 0xC0, 0xC0);
}

// The painter needs a device here, as its resolution and pixel ratio are read directly. The pen's
// colour on entry becomes the ink of the stacked blocks.
int DrawCompareBlocks(QPainter &painter, const TFontBlockDrawer &drawer, const QList<TCompareFont> &fonts,
                      const QString &text, int points, const QRect &area, bool overlay, TCompareLabels *labels)
{
    const QFont label = labelFont(painter);
    const QFontMetrics labelMetrics(label, painter.device());
    const QColor ink = painter.pen().color();
    // Restores the painter on both ways out, the overlay's early return included.
    struct Restore
    {
        QPainter &p;
        explicit Restore(QPainter &painter) : p(painter) { p.save(); }
        ~Restore() { p.restore(); }
    } restore(painter);
    int y = area.top();
    // Labels are laid out once (elided to the width) and then only drawn.
    TCompareLabels own;
    TCompareLabels &laidOut = labels ? *labels : own;
    // The width is part of each key, so resizing keeps adding images; the cache is emptied between
    // draws rather than growing without limit.
    if (laidOut.size() > 256)
        laidOut.clear();
    const int dpi = painter.device()->logicalDpiY();
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QString fontKey = label.key() + QLatin1Char('@') + QString::number(dpi) + QLatin1Char('x')
                            + QString::number(ratio);
    // Each call moves y down by one padding and one label height, so what is drawn next starts
    // right below the label.
    const auto drawLabel = [&](const QString &caption, const QColor &color) {
        // Holds whatever changes the image: font, resolution, pixel ratio, the width that decides
        // the eliding, colour and caption.
        const QString key = fontKey + QLatin1Char('\n') + QString::number(area.width()) + QLatin1Char('\n')
                            + QString::number(color.rgba()) + QLatin1Char('\n') + caption;
        auto it = laidOut.find(key);
        if (it == laidOut.end()) {
            // Drawn once into an image at the device's resolution: a redraw
            // only copies it.
            const QString shown = labelMetrics.elidedText(caption, Qt::ElideMiddle, area.width());
            const QSize size(std::max(1, labelMetrics.horizontalAdvance(shown) + 2), labelMetrics.height());
            // The image has device pixels but is drawn at its logical size: 100 by 12 at a ratio
            // of 1.5 is stored as 150 by 18.
            QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            // Gives the image the device's resolution, so the point-sized font comes out as large
            // as labelMetrics measured it. 96 dots per inch become 3780 per metre.
            image.setDotsPerMeterX(qRound(painter.device()->logicalDpiX() / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setFont(label);
            p.setPen(color);
            p.drawText(QPointF(0, labelMetrics.ascent()), shown);
            p.end();
            it = laidOut.insert(key, image);
        }
        painter.drawImage(QPoint(area.left(), y + Padding), *it);
        y += Padding + labelMetrics.height();
    };
    // Any other number of fonts, or a problem with either one, falls through to the stacked
    // blocks.
    if (overlay && fonts.size() == 2 && drawer.Problem(fonts[0]).isEmpty() && drawer.Problem(fonts[1]).isEmpty()) {
        drawLabel(fonts[0].Label(), OverlayFirstColor());
        drawLabel(fonts[1].Label(), OverlaySecondColor());
        // The larger ascent places the baseline for both: with 30 and 36 it lies 36 below the
        // padding, so the taller font stays clear of the labels.
        const int ascent = std::max(drawer.Ascent(painter, fonts[0], points), drawer.Ascent(painter, fonts[1], points));
        const int baseline = y + Padding + ascent;
        drawer.DrawText(painter, fonts[0], text, points, area.left(), baseline, OverlayFirstColor());
        drawer.DrawText(painter, fonts[1], text, points, area.left(), baseline, OverlaySecondColor());
        const int height = std::max(drawer.BlockHeight(painter, fonts[0], text, points),
                                    drawer.BlockHeight(painter, fonts[1], text, points));
        // y is already past both labels, while a block's height counts one label again, so one is
        // taken off. With labels of 12 and a text height of 40: 32 + 60 - 12 = 80.
        return y - area.top() + height - labelMetrics.height();
    }
    for (const TCompareFont &font : fonts) {
        const int top = y;
        drawLabel(font.Label(), ink);
        if (const QString problem = drawer.Problem(font); !problem.isEmpty()) {
            drawLabel(Tr(QStringLiteral("Cannot be shown: ")) + problem, QColor(0xB0, 0, 0));
        } else {
            const int baseline = y + drawer.Ascent(painter, font, points);
            drawer.DrawText(painter, font, text, points, area.left(), baseline, ink);
        }
        // The next block starts from this block's top plus its full height, whatever y the labels
        // left. With a label of 12 and text of 40 that is 60: the text ends at 56 and 4 pixels of
        // padding remain.
        y = top + drawer.BlockHeight(painter, font, text, points);
    }
    return y - area.top();
}
