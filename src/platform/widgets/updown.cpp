// The up-down arrows bound to a buddy field.
#include "platform/widgets/updown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <limits>

namespace {

// The buddy's text as the up-down control reads it: optional leading
// spaces, an optional sign and decimal digits; nothing else.
bool ReadPosition(const QString &text, std::int64_t &value)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (auto *b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { ArrowClick(btNext); });
    connect(down_, &QToolButton::clicked, this, [this] { ArrowClick(btPrev); });
}

void TUpDown::SetAssociate(QLineEdit *buddy)
{
    if (buddy_ == buddy)
        return;
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_)
        buddy_->installEventFilter(this);
}

void TUpDown::SetPosition(std::int32_t v)
{
    current_ = v;
    position_ = v;
    WriteBuddy();
}

void TUpDown::WriteBuddy()
{
    if (buddy_)
        buddy_->setText(QString::number(current_));
}

void TUpDown::ArrowClick(TUDBtnType button)
{
    // The buddy's text is the position, when it holds one within range.
    std::int64_t read = 0;
    if (buddy_ && ReadPosition(buddy_->text(), read) && InRange(read))
        current_ = std::int32_t(read);

    const std::int64_t delta = button == btNext ? increment_ : -std::int64_t(increment_);
    std::int64_t next = std::int64_t(current_) + delta;
    if (!InRange(next)) {
        if (wrap_)
            next = delta > 0 ? min_ : max_;
        else
            next = delta > 0 ? max_ : min_;
    }
    if (next != current_) {
        current_ = std::int32_t(next);
        WriteBuddy();
    }

    if (current_ != position_) {
        const TUDBtnType direction = current_ > position_ ? btNext : btPrev;
        position_ = current_;
        emit Click(direction);
    }
}

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: while the buddy is being destroyed it still
    // sends events, and it must not be compared as a line edit then.
    if (event->type() == QEvent::KeyPress && arrowKeys_ && watched == buddy_) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            ArrowClick(key->key() == Qt::Key_Up ? btNext : btPrev);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height() / 2;
    up_->setGeometry(0, 0, width(), h);
    down_->setGeometry(0, h, width(), height() - h);
}

QSize TUpDown::sizeHint() const
{
    return {15, 21};
}
