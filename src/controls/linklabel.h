#pragma once

// The hyperlink label.

#include "platform/system/types.h"

#include <QLabel>
#include <QString>
#include <functional>

class QEnterEvent;
class QEvent;
class QMouseEvent;

// A text label that acts as a link: blue underlined caption, pointing-hand
// cursor (screen cursor 11), opens its URL when clicked and turns to the
// visited colour after a successful open. The URL follows the caption while
// it is empty or equal to the previous caption.
class TQvLbl : public QLabel
{
    Q_OBJECT

public:
    // A notification event: called with the label as sender.
    using TNotifyEvent = std::function<void(QObject *sender)>;

    explicit TQvLbl(QWidget *owner = nullptr);

    QString URL() const { return url_; }
    void SetURL(const QString &url);

    TColor FontColorVisited() const { return fontColorVisited_; }
    void SetFontColorVisited(TColor color);

    // The font colour the label paints its caption in.
    TColor FontColor() const;
    void SetFontColor(TColor color);

    // The caption. Every change runs the caption-change handling (the URL
    // may follow it; a self-sizing label refits).
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);

    // While on, the label sizes itself to its caption (on by default).
    bool AutoSize() const;
    void SetAutoSize(bool on);

    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    void SetOnMouseEnter(TNotifyEvent handler) { onMouseEnter_ = std::move(handler); }
    void SetOnMouseLeave(TNotifyEvent handler) { onMouseLeave_ = std::move(handler); }

    // Opens a link; true when it was opened or was blank, false when the open failed.
    bool OpenURL(const QString &url);

    // The click hook: OnClick when assigned, otherwise the link is opened.
    virtual void Click();

protected:
    virtual void MouseEnter();
    virtual void MouseLeave();
    // The caption changed (after the label refitted itself).
    virtual void TextChanged();

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString url_;
    TColor fontColorVisited_ = clPurple;
    QString lastCaption_; // the caption at the last caption change
    bool pressed_ = false;
    TNotifyEvent onClick_;
    TNotifyEvent onMouseEnter_;
    TNotifyEvent onMouseLeave_;
};

// The program registered for opening files of an extension (".htm"), its full
// path upper-cased, or an empty text. Only a command naming an ".EXE" counts,
// so on this system the answer is normally empty.
QString FindAssociatedExe(const QString &extension);

// Registers the cursor resource "HAND" as screen cursor 11; called once at
// program start, before any window is created.
void RegisterHandCursor();

// Removes leading and trailing characters with codes up to 32.
QString TrimControls(const QString &text);
