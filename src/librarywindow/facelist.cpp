/*
 * Shows search results as rows of two lines: the name drawn with the face's own glyphs, and below
 * it the names, file and marks in small text. The model maps a row through its list of indexes to
 * a record; the delegate takes the record from the model directly and asks its cache of drawings
 * for the shaped name. The cache reads a font file only when a face is first painted or has been
 * dropped since. A face that cannot be drawn gets a text saying why in place of its name.
 */
#include "librarywindow/facelist.h"

#include "platform/system/translation.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int Padding = 4;

// A font is sized either in points or in pixels, and the measure not in use reads as -1, so the
// one that is set is scaled. Ten points become 8.5, while six would become 5.1 and are held at 6.
QFont SmallFont(const QFont &font)
{
    QFont small = font;
    if (small.pointSizeF() > 0)
        small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    else if (small.pixelSize() > 0)
        small.setPixelSize(std::max(8, small.pixelSize() * 85 / 100));
    return small;
}

} // namespace

// ---- model ------------------------------------------------------------------------------

TFaceListModel::TFaceListModel(QObject *parent) : QAbstractListModel(parent)
{
}

// Both lists change within one reset, so views never see rows that index into the earlier faces.
// The reset also makes views drop their indexes, and pointers got from Record() before it must no
// longer be used.
void TFaceListModel::SetFaces(const QList<TFaceRecord> &faces, const QList<int> &rows)
{
    beginResetModel();
    faces_ = faces;
    rows_ = rows;
    endResetModel();
}

// Both steps are checked, the row and the index it holds, and either being out of range gives
// null. The pointer leads into the model's own list and holds until the next SetFaces().
const TFaceRecord *TFaceListModel::Record(int row) const
{
    if (row < 0 || row >= rows_.size())
        return nullptr;
    const int i = rows_[row];
    return i >= 0 && i < faces_.size() ? &faces_[i] : nullptr;
}

// Searches row by row, so its cost grows with the list; the first match wins if a face is listed
// twice.
int TFaceListModel::RowOfFace(qint64 faceId) const
{
    for (int row = 0; row < rows_.size(); ++row)
        if (const TFaceRecord *r = Record(row); r && r->faceId == faceId)
            return row;
    return -1;
}

int TFaceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TFaceListModel::data(const QModelIndex &index, int role) const
{
    const TFaceRecord *face = Record(index.row());
    if (!face)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FaceName(*face);
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        QStringList parts{FaceName(*face), QFileInfo(face->path).fileName()};
        // The index counts from 0 and people count from 1, so index 2 reads "font 3". The first
        // face gets no such note.
        if (face->faceIndex > 0)
            parts.append(Tr(QStringLiteral("font %1 of the collection")).arg(face->faceIndex + 1));
        if (const QString marks = FaceMarks(*face); !marks.isEmpty())
            parts.append(marks);
        if (face->broken && !face->problem.isEmpty())
            parts.append(face->problem);
        // The tooltip has room for the full path, while the accessible text keeps the short file
        // name. This relies on the file name being the second part of the list.
        if (role == Qt::ToolTipRole)
            parts[1] = face->path;
        return parts.join(QStringLiteral(", "));
    }
    case FaceIdRole:
        return face->faceId;
    case PathRole:
        return face->path;
    case FaceIndexRole:
        return face->faceIndex;
    default:
        return {};
    }
}

QString FaceMarks(const TFaceRecord &face)
{
    QStringList marks;
    if (face.installed)
        marks << Tr(QStringLiteral("installed"));
    if (face.missing)
        marks << Tr(QStringLiteral("missing"));
    if (face.broken)
        marks << Tr(QStringLiteral("broken"));
    if (face.duplicate)
        marks << Tr(QStringLiteral("duplicate"));
    return marks.join(QStringLiteral(" · "));
}

QString FaceName(const TFaceRecord &face)
{
    // Trimming removes the blank left over when the family or style is empty; when both are, the
    // file name stands in, so a row is not left nameless unless the path is empty too.
    const QString name = QStringLiteral("%1 %2").arg(face.family, face.style).trimmed();
    return name.isEmpty() ? QFileInfo(face.path).fileName() : name;
}

// ---- drawings ---------------------------------------------------------------------------

const TFaceDrawings::Entry &TFaceDrawings::Get(const TFaceRecord &face, const QString &text, qreal pixelSize)
{
    auto it = entries_.find(face.faceId);
    // The same id may now stand for another file or another font in it, and the kept drawing would
    // then show the wrong glyphs. The list node goes first, since its iterator lives in the map
    // entry.
    if (it != entries_.end() && (it->second.entry.path != face.path || it->second.entry.faceIndex != face.faceIndex)) {
        order_.erase(it->second.at);
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        // Room is made before the new entry goes in, from the least recently used end. Testing for
        // an empty list ends the loop even with a capacity of 0, in which case one entry is still
        // kept.
        while (!order_.empty() && int(entries_.size()) >= capacity_) {
            entries_.erase(order_.back());
            order_.pop_back();
        }
        Entry entry;
        entry.path = face.path;
        entry.faceIndex = face.faceIndex;
        if (face.broken) {
            entry.problem = face.problem.isEmpty() ? Tr(QStringLiteral("the file cannot be read as a font")) : face.problem;
        } else if (face.missing) {
            entry.problem = Tr(QStringLiteral("the file is not there now"));
        } else {
            ++loads_;
            auto textFace = TTextFace::FromFile(face.path, face.faceIndex);
            if (textFace->Valid())
                entry.shaped = std::make_unique<TShapedText>(textFace);
            else
                entry.problem = textFace->Problem();
        }
        // The id must be in the list before the slot is made, because the slot stores the iterator
        // to it.
        order_.push_front(face.faceId);
        it = entries_.emplace(face.faceId, Slot{std::move(entry), order_.begin()}).first;
    } else if (it->second.at != order_.begin()) {
        // Splicing moves the node without replacing it, so the iterator kept in the slot remains
        // valid.
        order_.splice(order_.begin(), order_, it->second.at);
    }
    Entry &entry = it->second.entry;
    if (entry.shaped) {
        entry.shaped->SetPixelSize(pixelSize);
        if (entry.shaped->Text() != text)
            entry.shaped->SetText(text);
    }
    return entry;
}

void TFaceDrawings::Clear()
{
    entries_.clear();
    order_.clear();
}

// ---- delegate ---------------------------------------------------------------------------

TFaceDelegate::TFaceDelegate(const TFaceListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

// The height is the same for each row: with a small font 14 pixels high it is 4 + 35 + 14 + 4 =
// 57. It must agree with the layout in paint(), which draws the small line at the bottom and the
// name above it.
QSize TFaceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int small = QFontMetrics(SmallFont(option.font)).height();
    return QSize(300, Padding + int(NamePixels * 1.35) + small + Padding);
}

void TFaceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The row is used in the model directly, so the view must show that model itself, not a
    // sorting or filtering proxy over it.
    const TFaceRecord *face = model_->Record(index.row());
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so that the style draws only the row's background and state, not the
    // name a second time.
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The background, selection and focus as the style draws them.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!face)
        return;

    painter->save();
    // A face's glyphs may reach beyond the row, and the clip keeps them off its neighbours.
    painter->setClipRect(option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor text = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect r = option.rect.adjusted(Padding * 2, Padding, -Padding * 2, -Padding);
    const qreal baseline = r.top() + NamePixels * 1.05;

    // The name in the face itself, or why it cannot be.
    const TFaceDrawings::Entry &drawing = drawings_.Get(*face, FaceName(*face), NamePixels);
    painter->setPen(text);
    if (drawing.shaped) {
        drawing.shaped->Draw(*painter, QPointF(r.left(), baseline));
    } else {
        QFont f = option.font;
        f.setItalic(true);
        painter->setFont(f);
        painter->drawText(QPointF(r.left(), baseline),
                          QFontMetrics(f).elidedText(drawing.problem, Qt::ElideRight, r.width()));
    }

    // The names and the file in the window's font, small, and the marks.
    const QFont small = SmallFont(option.font);
    const QFontMetrics fm(small);
    painter->setFont(small);
    QColor dim = text;
    if (!selected)
        dim = option.palette.color(group, QPalette::PlaceholderText);
    painter->setPen(dim);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1: with a bottom
    // of 52 and a height of 14 the line starts at 39 and covers 39 to 52.
    const QRect line(r.left(), r.bottom() - fm.height() + 1, r.width(), fm.height());
    const QString marks = FaceMarks(*face);
    const int marksWidth = marks.isEmpty() ? 0 : fm.horizontalAdvance(marks) + 12;
    QString names = QStringLiteral("%1 — %2").arg(FaceName(*face), QFileInfo(face->path).fileName());
    if (face->faceIndex > 0)
        names += QStringLiteral(" #%1").arg(face->faceIndex + 1);
    // The box and the shortening both leave out the width of the marks, so long names do not run
    // under them. Cutting in the middle keeps the start of the name and the end of the file name.
    painter->drawText(line.adjusted(0, 0, -marksWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(names, Qt::ElideMiddle, line.width() - marksWidth));
    if (!marks.isEmpty()) {
        painter->setPen(face->broken || face->missing ? option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Link) : dim);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, marks);
    }
    painter->restore();
}
