// The hyperlink label: a label that opens its mail or web link when clicked.
#include "controls/linklabel.h"

#include "platform/system/associations.h"
#include "platform/widgets/resourceimages.h"
#include "platform/widgets/screen.h"
#include "platform/system/shell.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

const char *const autoSizeProperty = "AutoSize";

// The file name part of a path: after the last separator or colon.
QString fileNamePart(const QString &path)
{
    const qsizetype cut = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                    path.lastIndexOf(QLatin1Char(':'))});
    return path.mid(cut + 1);
}

// A program path as the association gives it, without surrounding quotes.
QString unquoted(QString path)
{
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    return path;
}

} // namespace

QString TrimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

TQvLbl::TQvLbl(QWidget *owner)
    : QLabel(owner)
{
    setProperty(autoSizeProperty, true);
    setTextFormat(Qt::PlainText); // a caption is shown as it is, never as markup
    setCursor(Screen().CursorShape(crHand));
    SetFontColor(clBlue);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    fontColorVisited_ = clPurple;
    lastCaption_ = text();
}

void TQvLbl::SetURL(const QString &url)
{
    url_ = url;
}

void TQvLbl::SetFontColorVisited(TColor color)
{
    fontColorVisited_ = color;
}

TColor TQvLbl::FontColor() const
{
    return FromQColor(palette().color(QPalette::WindowText));
}

void TQvLbl::SetFontColor(TColor color)
{
    if (color == FontColor())
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    setPalette(p);
}

bool TQvLbl::AutoSize() const
{
    return property(autoSizeProperty).toBool();
}

void TQvLbl::SetAutoSize(bool on)
{
    if (on == AutoSize())
        return;
    setProperty(autoSizeProperty, on);
    if (on)
        adjustSize();
}

void TQvLbl::SetCaption(const QString &caption)
{
    if (caption == text())
        return;
    setText(caption);
    if (AutoSize())
        adjustSize();
    TextChanged();
}

void TQvLbl::TextChanged()
{
    const QString caption = text();
    if (caption != lastCaption_) {
        const QString trimmedUrl = TrimControls(url_);
        if (trimmedUrl.isEmpty() || trimmedUrl == TrimControls(lastCaption_))
            url_ = caption;
    }
    lastCaption_ = caption;
    update();
}

bool TQvLbl::OpenURL(const QString &url)
{
    if (TrimControls(url).isEmpty())
        return true;
    bool opened;
    if (url.left(7).toUpper() == QLatin1String("MAILTO:")) {
        // A mail link goes to the web-page program itself when that is
        // Netscape, which handles mail links; otherwise to the desktop.
        const QString exe = FindAssociatedExe(QStringLiteral(".htm"));
        if (fileNamePart(exe).compare(QLatin1String("NETSCAPE.EXE"), Qt::CaseInsensitive) == 0)
            opened = StartProgram(unquoted(exe), {url});
        else
            opened = ShellOpenURL(url);
    } else {
        opened = ShellOpenURL(url);
    }
    if (opened)
        SetFontColor(fontColorVisited_);
    return opened;
}

void TQvLbl::Click()
{
    if (onClick_) {
        onClick_(this);
        return;
    }
    OpenURL(url_);
}

void TQvLbl::MouseEnter()
{
    if (onMouseEnter_)
        onMouseEnter_(this);
}

void TQvLbl::MouseLeave()
{
    if (onMouseLeave_)
        onMouseLeave_(this);
}

void TQvLbl::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    MouseEnter();
}

void TQvLbl::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    MouseLeave();
}

void TQvLbl::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    pressed_ = event->button() == Qt::LeftButton;
}

void TQvLbl::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A click is a left press and release over the label.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        Click();
}

QString FindAssociatedExe(const QString &extension)
{
    const QString command = AssociatedOpenCommand(extension).toUpper();
    if (command.isEmpty())
        return {};
    const qsizetype exe = command.indexOf(QLatin1String(".EXE"));
    if (exe < 0)
        return {};
    // The cut keeps everything before ".EXE", a leading quotation mark included.
    const QString program = FindExecutableFile(command.left(exe + 4));
    return program.toUpper();
}

void RegisterHandCursor()
{
    Screen().SetCursorShape(crHand, LoadCursorResource(QStringLiteral("HAND")));
}
