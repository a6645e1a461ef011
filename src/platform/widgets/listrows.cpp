// List rows of the height the class library's list boxes have.
#include "platform/widgets/listrows.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Draws rows as the style does, but of one fixed height, and indented by
// their level when the list has levels.
class FixedRowDelegate final : public QStyledItemDelegate
{
public:
    FixedRowDelegate(int pixelsAt96Dpi, int levelRole, QObject *parent)
        : QStyledItemDelegate(parent), height_(pixelsAt96Dpi), levelRole_(levelRole)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.adjust(indent(option, index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int dpi = option.widget ? option.widget->logicalDpiY() : 96;
        size.setHeight(std::max(1, int(std::lround(height_ * dpi / 96.0))));
        size.rwidth() += indent(option, index);
        return size;
    }

private:
    // Two character widths per level.
    int indent(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        return levelRole_ < 0 ? 0 : index.data(levelRole_).toInt() * 2 * option.fontMetrics.averageCharWidth();
    }

    int height_;    // pixels at 96 dots per inch
    int levelRole_; // item data role holding the level, or -1
};

} // namespace

void SetListRowHeight(QAbstractItemView *view, int pixelsAt96Dpi, int levelRole)
{
    view->setItemDelegate(new FixedRowDelegate(pixelsAt96Dpi, levelRole, view));
}
