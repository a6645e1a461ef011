#pragma once

// The screen object: size, active form, cursors.

#include <QCursor>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Screen cursor numbers: the class library's stock ones are negative,
// the program registers its own (11 hand, 12 zoom).
enum TCursor : int { crDefault = 0, crHourGlass = -11, crHand = 11, crZoom = 12 };

// The screen object: size, active form, the cursor list and the screen cursor.
class TScreen final
{
public:
    static TScreen &instance();

    // Primary screen size in pixels; tests may fix it.
    int Width() const;
    int Height() const;
    void SetSizeOverride(const QSize &size) { sizeOverride_ = size; }

    // The monitors' rectangles on the desktop, in pixels; tests may fix them
    // (an empty list: the real ones, or the fixed size at 0,0).
    QList<QRect> Monitors() const;
    void SetMonitorsOverride(const QList<QRect> &monitors) { monitorsOverride_ = monitors; }
    // Where a stored window placement (its values as read, whatever they
    // are) goes: onto the monitor it covers most, else the nearest one (the
    // one it was on may be gone), wholly within that monitor's work area,
    // with a size between minimum and the work area's.
    struct TStoredPlacement
    {
        qint64 left = 0, top = 0, width = 0, height = 0;
    };
    QRect BringOnScreen(const TStoredPlacement &stored, const QSize &minimum = QSize()) const;

    // The active top-level window of the program, or null.
    QWidget *ActiveForm() const;
    void SetActiveFormOverride(QWidget *form, bool use) { activeOverride_ = form; useActiveOverride_ = use; }

    // Cursor list by number.
    void SetCursorShape(int id, const QCursor &cursor) { cursors_.insert(id, cursor); }
    QCursor CursorShape(int id) const;
    bool HasCursor(int id) const { return cursors_.contains(id); }

    // The screen cursor over the whole program: crDefault, crHourGlass or a registered number.
    int Cursor() const { return cursor_; }
    void SetCursor(int id);

private:
    TScreen() = default;
    QSize sizeOverride_;
    QList<QRect> monitorsOverride_;
    QWidget *activeOverride_ = nullptr;
    bool useActiveOverride_ = false;
    QHash<int, QCursor> cursors_;
    int cursor_ = crDefault;
};

inline TScreen &Screen() { return TScreen::instance(); }
