#pragma once

// The up-down arrows bound to a buddy field.

#include <QPointer>
#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

// Which arrow a click of the up-down control came from.
enum TUDBtnType { btNext, btPrev };

// The system's up-down control bound to a buddy line edit. On each arrow
// click it reads the buddy's text as its position (keeping its own position
// when the text holds no integer within range), steps it by Increment within
// [Min, Max] (or wraps when Wrap is set) and writes a changed position into
// the buddy as plain decimal text; the buddy's own filter is not involved.
// Click() is raised only when the new position differs from the one
// recorded at the previous click (Position at the start).
class TUpDown : public QWidget
{
    Q_OBJECT

public:
    explicit TUpDown(QWidget *parent = nullptr);

    QLineEdit *Associate() const { return buddy_; }
    void SetAssociate(QLineEdit *buddy);

    std::int32_t Min() const { return min_; }
    void SetMin(std::int32_t v) { min_ = v; }
    std::int32_t Max() const { return max_; }
    void SetMax(std::int32_t v) { max_ = v; }
    std::int32_t Increment() const { return increment_; }
    void SetIncrement(std::int32_t v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool w) { wrap_ = w; }
    // The Up and Down keys in the buddy act as the arrows (on by default).
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool on) { arrowKeys_ = on; }

    // The position recorded at the last click, or set here; setting it
    // writes it into the buddy.
    std::int32_t Position() const { return position_; }
    void SetPosition(std::int32_t v);

    // What a click on the arrow does.
    void ArrowClick(TUDBtnType button);

    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }

    QSize sizeHint() const override;

signals:
    void Click(TUDBtnType button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool InRange(std::int64_t v) const { return v >= min_ && v <= max_; }
    void WriteBuddy();

    QPointer<QLineEdit> buddy_;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t increment_ = 1;
    bool wrap_ = false;
    bool arrowKeys_ = true;
    std::int32_t current_ = 0;  // the control's own position, stepped by the arrows
    std::int32_t position_ = 0; // the position recorded at the last click
};
