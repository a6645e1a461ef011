// The compare window's fonts and the drawing of their blocks.
#include "compare/comparefonts.h"

#include "fontres/shownfont.h"
#include "platform/fonts/fontresources.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace {

constexpr int LabelPoints = 8;
constexpr int Padding = 4;

QFont labelFont(const QPainter &painter)
{
    QFont f = painter.font();
    f.setPointSize(LabelPoints);
    f.setBold(false);
    return f;
}

QFont textFont(const TCompareFont &font, int points)
{
    QFont base;
    base.setPointSize(points);
    return FontOfFamily(base, font.drawFamily, true);
}

} // namespace

QString TCompareFont::Name() const
{
    return style.isEmpty() ? family : family + QLatin1Char(' ') + style;
}

QString TCompareFont::Label() const
{
    const QString name = Name().isEmpty() ? QFileInfo(file).fileName() : Name();
    if (file.isEmpty())
        return name + QStringLiteral(", installed");
    return name + QStringLiteral(", ") + QDir::toNativeSeparators(file)
           + (face > 0 ? QStringLiteral(" (face %1)").arg(face + 1) : QString());
}

TCompareList::~TCompareList()
{
    Clear();
}

bool TCompareList::AddFile(const QString &file, int face)
{
    if (Full())
        return false;
    const QString path = QFileInfo(file).absoluteFilePath();
    for (const TCompareFont &f : fonts_)
        if (f.file == path && f.face == face)
            return false;
    TCompareFont font;
    font.file = path;
    font.face = face;
    font.error = FontFileProblem(path, face);
    if (font.error.isEmpty()) {
        const TFontFileFacts facts = ReadFontFileFacts(path, face);
        font.family = ShownFamilies(facts).value(0);
        font.style = ShownStyleName(facts.style);
        if (AddFontResource(path, face) != 0) {
            font.registered = true;
            font.drawFamily = RegisteredFaceFamily(path, face);
        } else {
            font.error = QStringLiteral("the font system does not take it");
        }
    }
    fonts_.append(font);
    return true;
}

bool TCompareList::AddInstalledFamily(const QString &family)
{
    if (Full() || family.isEmpty())
        return false;
    for (const TCompareFont &f : fonts_)
        if (f.installedFamily && f.family.compare(family, Qt::CaseInsensitive) == 0)
            return false;
    TCompareFont font;
    font.installedFamily = true;
    font.family = family;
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
    const TCompareFont font = fonts_.takeAt(index);
    if (font.registered)
        RemoveFontResource(font.file, font.face);
}

bool TCompareList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        return false;
    fonts_.move(from, to);
    return true;
}

void TCompareList::Clear()
{
    while (!fonts_.isEmpty())
        Remove(Count() - 1);
}

int TFamilyBlockDrawer::BlockHeight(QPainter &painter, const TCompareFont &font, const QString &, int points) const
{
    const QFontMetrics label(labelFont(painter), painter.device());
    if (font.Broken())
        return 2 * label.height() + 2 * Padding;
    const QFontMetrics text(textFont(font, points), painter.device());
    return label.height() + text.height() + 2 * Padding;
}

void TFamilyBlockDrawer::DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x,
                                  int baseline, const QColor &color) const
{
    painter.save();
    painter.setFont(textFont(font, points));
    painter.setPen(color);
    painter.drawText(x, baseline, text);
    painter.restore();
}

int TFamilyBlockDrawer::Ascent(QPainter &painter, const TCompareFont &font, int points) const
{
    return QFontMetrics(textFont(font, points), painter.device()).ascent();
}

QColor OverlayFirstColor()
{
    return QColor(0xC0, 0x10, 0x10, 0xC0);
}

QColor OverlaySecondColor()
{
    return QColor(0x10, 0x40, 0xC0, 0xC0);
}

int DrawCompareBlocks(QPainter &painter, const TFontBlockDrawer &drawer, const QList<TCompareFont> &fonts,
                      const QString &text, int points, const QRect &area, bool overlay)
{
    const QFont label = labelFont(painter);
    const QFontMetrics labelMetrics(label, painter.device());
    int y = area.top();
    const auto drawLabel = [&](const QString &caption, const QColor &color) {
        painter.save();
        painter.setFont(label);
        painter.setPen(color);
        painter.drawText(QRect(area.left(), y + Padding, area.width(), labelMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         labelMetrics.elidedText(caption, Qt::ElideMiddle, area.width()));
        painter.restore();
        y += Padding + labelMetrics.height();
    };
    if (overlay && fonts.size() == 2 && !fonts[0].Broken() && !fonts[1].Broken()) {
        drawLabel(fonts[0].Label(), OverlayFirstColor());
        drawLabel(fonts[1].Label(), OverlaySecondColor());
        const int ascent = std::max(drawer.Ascent(painter, fonts[0], points), drawer.Ascent(painter, fonts[1], points));
        const int baseline = y + Padding + ascent;
        drawer.DrawText(painter, fonts[0], text, points, area.left(), baseline, OverlayFirstColor());
        drawer.DrawText(painter, fonts[1], text, points, area.left(), baseline, OverlaySecondColor());
        const int height = std::max(drawer.BlockHeight(painter, fonts[0], text, points),
                                    drawer.BlockHeight(painter, fonts[1], text, points));
        return y - area.top() + height - labelMetrics.height();
    }
    for (const TCompareFont &font : fonts) {
        const int top = y;
        drawLabel(font.Label(), painter.pen().color());
        if (font.Broken()) {
            drawLabel(QStringLiteral("Cannot be shown: ") + font.error, QColor(0xB0, 0, 0));
        } else {
            const int baseline = y + drawer.Ascent(painter, font, points);
            drawer.DrawText(painter, font, text, points, area.left(), baseline, painter.pen().color());
        }
        y = top + drawer.BlockHeight(painter, font, text, points);
    }
    return y - area.top();
}
