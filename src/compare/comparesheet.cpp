// The comparison as the report component prints it.
#include "compare/comparesheet.h"

#include "compare/shapedblockdrawer.h"
#include "fontres/fontdifferences.h"
#include "platform/printing/canvas.h"
#include "platform/system/translation.h"
#include "report/report.h"
#include "report/specimen.h"
#include "textengine/textsettings.h"

#include <QDir>

namespace {

// Prints fonts as rows of report cells: a heading with the numbered files, then for each font a
// label and either the text in that font's face or the reason it cannot be shown. The drawer
// supplies the problem, the face and the shaping choices. Rows follow one another down the report,
// so the order of the calls is the order on paper. The difference table is a separate step that
// reads its facts from the two files.
TReportCell cell(int x, int width, const QString &text, const TFont &font)
{
    TReportCell c;
    c.X = x;
    c.Width = width;
    c.Text = text;
    c.Font = font;
    return c;
}

} // namespace

void PrintCompareSheet(TQvReport &r, const QList<TCompareFont> &fonts, const TShapedBlockDrawer &drawer,
                       const QString &text, int points)
{
    const int area = r.TextAreaWidth();
    r.PrintCells({cell(0, area, Tr(QStringLiteral("Compare: %1 fonts")).arg(fonts.size()), LabelFont(14, fsBold))});
    // Every file, named once on top of the sheet.
    for (int i = 0; i < fonts.size(); ++i) {
        const TCompareFont &f = fonts[i];
        const QString file = f.file.isEmpty() ? Tr(QStringLiteral("(installed family without a file)"))
                                              : QDir::toNativeSeparators(f.file);
        r.PrintCells({cell(0, area, QStringLiteral("%1. %2").arg(i + 1).arg(file), LabelFont(8))});
    }
    // An empty row with a height is a gap, here 4 mm turned into report units and then into
    // pixels.
    r.PrintCells({}, r.UnitsToPixelsY(r.MillimetresToUnits(4)));
    // What the user chose is recorded with each font, as that font took it.
    const bool chosen = drawer.Shaping() != TCompareShaping{};
    for (int i = 0; i < fonts.size(); ++i) {
        const TCompareFont &f = fonts[i];
        r.PrintCells({cell(0, area, QStringLiteral("%1. %2").arg(i + 1).arg(f.Label()), LabelFont(9, fsBold))});
        const QString problem = drawer.Problem(f);
        // The face is asked for only when there is no problem, so a problem and a null face both
        // end in the line that says the font cannot be shown.
        const std::shared_ptr<const TTextFace> face = problem.isEmpty() ? drawer.Face(f) : nullptr;
        if (!face) {
            r.PrintCells({cell(0, area, Tr(QStringLiteral("Cannot be shown: ")) + problem, LabelFont(9))});
        } else {
            // The choices are fitted to this face and text, so one set of choices can give two
            // fonts different settings.
            const TTextSettings settings = ShapingForFace(drawer.Shaping(), *face, text);
            if (chosen)
                r.PrintCells({cell(0, area, DescribeSettings(settings, *face), LabelFont(8))});
            TFont font;
            font.SetSize(points);
            TReportCell c = cell(0, area, text, font);
            c.WholeWords = true;
            c.Face = face;
            c.Shaping = settings;
            r.PrintCells({c});
        }
        r.PrintCells({}, r.UnitsToPixelsY(r.MillimetresToUnits(3)));
    }
}

void PrintDifferenceTable(TQvReport &r, const TCompareFont &first, const TCompareFont &second)
{
    const TFontComparison c = CompareFonts(ReadFontFacts(first.file, first.face), ReadFontFacts(second.file, second.face));
    const int area = r.TextAreaWidth();
    // A quarter goes to the names and the rest is halved: an area of 1000 gives 250, 375 and 375.
    // Integer division can leave one unit unused at the right.
    const int what = area / 4, column = (area - what) / 2;
    r.PrintCells({cell(0, area, Tr(QStringLiteral("Differences")), LabelFont(12, fsBold))});
    r.PrintCells({cell(0, what, QString(), LabelFont(8, fsBold)), cell(what, column, first.Label(), LabelFont(8, fsBold)),
                  cell(what + column, column, second.Label(), LabelFont(8, fsBold))});
    for (const TFontDifference &d : c.rows)
        r.PrintCells({cell(0, what, d.what, LabelFont(8, d.differs ? TFontStyles(fsBold) : TFontStyles(0))),
                      cell(what, column, d.first, LabelFont(8)), cell(what + column, column, d.second, LabelFont(8))});
}
