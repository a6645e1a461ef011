#include "platform/widgets/listrows.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// Draws rows as the style does, but of one fixed height.
class FixedRowDelegate final : public QStyledItemDelegate
{
public:
    FixedRowDelegate(int pixelsAt96Dpi, QObject *parent) : QStyledItemDelegate(parent), height_(pixelsAt96Dpi) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int dpi = option.widget ? option.widget->logicalDpiY() : 96;
        size.setHeight(std::max(1, int(std::lround(height_ * dpi / 96.0))));
        return size;
    }

private:
    int height_; // pixels at 96 dots per inch
};

} // namespace

void SetListRowHeight(QAbstractItemView *view, int pixelsAt96Dpi)
{
    view->setItemDelegate(new FixedRowDelegate(pixelsAt96Dpi, view));
}
