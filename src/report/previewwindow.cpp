// The print preview window and the report operations that fill it.
#include "report/previewwindow.h"

#include "platform/system/application.h"
#include "platform/printing/canvas.h"
#include "platform/system/errors.h"
#include "platform/printing/metafile.h"
#include "platform/printing/paintercanvas.h"
#include "platform/printing/printer.h"
#include "platform/widgets/screen.h"
#include "platform/system/strings.h"
#include "report/report.h"
#include "platform/system/translation.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// Shows a report's recorded pages in one modal window shared by the whole program, and prints them
// from there. TQvReport::Preview creates the window if needed, hands the report over through
// Prepare, shows the window and then runs it until it closes. Page changes, zooming and resizing
// go through TQvReport::ShowPage, which checks the page number and calls LayOutPage; that sizes
// the paint area, whose paint callback then draws the recorded page. The zoom mode, zoom factor
// and current page are kept in the window between these calls. PrintThroughPreview wraps the whole
// run, from laying out the report to telling the user about errors.
TFormPreview *FormPreview = nullptr;

namespace {

enum class Picture { First, Previous, Next, Last, Zoom, Print1, PrintAll, Exit, Help };

// The button pictures, drawn in code: the normal image, a greyed one for the
// disabled button and a shifted one for the pressed button (help: no greyed one).
void DrawPicture(QPainter &p, Picture kind, const QColor &ink)
{
    // Coordinates are for the 20 by 20 pixmap made in ButtonIcon; shapes are outlined and filled
    // with the same ink unless a case changes the pen or brush.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(ink);
    // x is the left edge of a triangle 7 wide and 12 high; the tip is at x + 7 when it points
    // right and at x when it points left. For First, the bar covers 4 to 5.5 and the triangle 7 to
    // 14, so a gap stays between them.
    auto triangle = [&p](double x, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 4);
            path.lineTo(x + 7, 10);
            path.lineTo(x, 16);
        } else {
            path.moveTo(x + 7, 4);
            path.lineTo(x, 10);
            path.lineTo(x + 7, 16);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    // The white fill lets a later sheet cover an earlier one, which is what makes the two sheets
    // of PrintAll look stacked. The ink brush is put back afterwards, since the caller's other
    // shapes rely on it.
    auto sheet = [&p, &ink](double x, double y) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x, y, 9, 12));
        p.drawLine(QPointF(x + 2, y + 4), QPointF(x + 7, y + 4));
        p.drawLine(QPointF(x + 2, y + 7), QPointF(x + 7, y + 7));
        p.setBrush(ink);
    };
    switch (kind) {
    case Picture::First:
        p.drawRect(QRectF(4, 4, 1.5, 12));
        triangle(7, false);
        break;
    case Picture::Previous: triangle(7, false); break;
    case Picture::Next: triangle(7, true); break;
    case Picture::Last:
        triangle(7, true);
        p.drawRect(QRectF(15, 4, 1.5, 12));
        break;
    case Picture::Zoom:
        // Without a brush the lens stays an open ring; the thicker pen afterwards is for the
        // handle alone.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.setPen(QPen(ink, 3));
        p.drawLine(QPointF(12, 12), QPointF(17, 17));
        break;
    case Picture::Print1: sheet(5, 4); break;
    case Picture::PrintAll:
        sheet(3, 2);
        sheet(8, 6);
        break;
    case Picture::Exit:
        p.setPen(QPen(ink, 2.5));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    case Picture::Help: {
        QFont f = p.font();
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
}

QIcon ButtonIcon(Picture kind)
{
    auto image = [kind](const QColor &ink, QPoint shift) {
        QPixmap pm(20, 20);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.translate(shift);
        DrawPicture(p, kind, ink);
        return pm;
    };
    QIcon icon;
    icon.addPixmap(image(QColor(0, 0, 128), QPoint(0, 0)), QIcon::Normal);
    icon.addPixmap(image(QColor(0, 0, 128), QPoint(1, 1)), QIcon::Active);
    // With no greyed image given here, QIcon derives one from the normal image if the button is
    // ever disabled.
    if (kind != Picture::Help)
        icon.addPixmap(image(QColor(160, 160, 160), QPoint(0, 0)), QIcon::Disabled);
    return icon;
}

// The zoom cursor: a magnifying glass with its hot spot in the lens.
QCursor ZoomCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The wide white strokes go first and the narrower black ones over them, leaving a white rim
    // that keeps the cursor visible on dark parts of a page.
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QRectF(3, 3, 14, 14));
    p.drawLine(QPointF(15, 15), QPointF(26, 26));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QRectF(3, 3, 14, 14));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(15, 15), QPointF(26, 26));
    // Painting must be finished before the pixmap is handed to the cursor, because p is still in
    // scope at that point.
    p.end();
    // The lens spans 3 to 17 in both directions, so its centre is the hot spot (10, 10).
    return QCursor(pm, 10, 10);
}

} // namespace

// --- Paint area -------------------------------------------------------------------

TPreviewPaintBox::TPreviewPaintBox(QWidget *parent) : QWidget(parent)
{
    // Qt keeps clearing the background before each paint, so the area shows plain background when
    // the callback draws nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TPreviewPaintBox::paintEvent(QPaintEvent *)
{
    if (OnPaint)
        OnPaint();
}

void TPreviewPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The position is relative to the paint area, not to the window or the scrolled content, and
    // its fraction is cut off.
    if (OnMouseUp)
        OnMouseUp(event->button(), int(event->position().x()), int(event->position().y()));
}

// --- Window ---------------------------------------------------------------------

TFormPreview::TFormPreview() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("FormPreview"));
    // "MS Sans Serif" of height 11; where it is missing a face of the same
    // width class, so that the captions fit their 50-pixel buttons.
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    f.setPixelSize(11);
    setFont(f);
    // Only a starting geometry: Preview replaces it with the screen's work area before showing a
    // hidden window.
    setGeometry(270, 133, 537, 471);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    outer->addWidget(Panel1);

    // Each entry points at the member that receives the button, so the loop below must run before
    // any of those members is used. An ampersand in a caption makes Qt create an Alt shortcut for
    // the button, and it is part of the text looked up by Tr.
    struct ButtonDef { QToolButton **button; const char *name; int left; const char *caption; Picture picture; };
    const ButtonDef defs[] = {
        {&QvBtnFirst, "QvBtnFirst", 5, "&First", Picture::First},
        {&QvBtnPrevious, "QvBtnPrevious", 63, "&Previous", Picture::Previous},
        {&QvBtnNext, "QvBtnNext", 121, "&Next", Picture::Next},
        {&QvBtnLast, "QvBtnLast", 179, "&Last", Picture::Last},
        {&QvBtnZoom, "QvBtnZoom", 238, "&Zoom", Picture::Zoom},
        {&QvBtnPrint1, "QvBtnPrint1", 296, "Page", Picture::Print1},
        {&QvBtnPrintAll, "QvBtnPrintAll", 354, "All Pages", Picture::PrintAll},
        {&QvBtnExit, "QvBtnExit", 412, "&Exit", Picture::Exit},
        {&QvBtnHelp, "QvBtnHelp", 470, "&Help", Picture::Help},
    };
    for (const ButtonDef &d : defs) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setGeometry(d.left, 5, 50, 40);
        b->setText(Tr(QString::fromLatin1(d.caption)));
        b->setIcon(ButtonIcon(d.picture));
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // Tool buttons never take the focus: keys go to the window.
        b->setFocusPolicy(Qt::NoFocus);
        *d.button = b;
    }
    // Stays hidden until Prepare gets a help context above 0.
    QvBtnHelp->setVisible(false);
    connect(QvBtnFirst, &QToolButton::clicked, this, [this] { QvBtnFirstClick(); });
    connect(QvBtnPrevious, &QToolButton::clicked, this, [this] { QvBtnPreviousClick(); });
    connect(QvBtnNext, &QToolButton::clicked, this, [this] { QvBtnNextClick(); });
    connect(QvBtnLast, &QToolButton::clicked, this, [this] { QvBtnLastClick(); });
    connect(QvBtnZoom, &QToolButton::clicked, this, [this] { QvBtnZoomClick(); });
    connect(QvBtnPrint1, &QToolButton::clicked, this, [this] { QvBtnPrint1Click(); });
    connect(QvBtnPrintAll, &QToolButton::clicked, this, [this] { QvBtnPrintAllClick(); });
    connect(QvBtnExit, &QToolButton::clicked, this, [this] { QvBtnExitClick(); });
    connect(QvBtnHelp, &QToolButton::clicked, this, [this] { QvBtnHelpClick(); });
    // F1 does what the help button does, while the window has a help topic.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (helpContext_ > 0)
            QvBtnHelpClick();
    });

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    // The content must keep the size LayOutPage gives it; if the scroll area resized it to fit,
    // the scroll ranges would no longer follow the zoom.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // FormKeyUp reads these steps back, so they also set how far one arrow key press scrolls.
    ScrollBox1->horizontalScrollBar()->setSingleStep(8);
    ScrollBox1->verticalScrollBar()->setSingleStep(8);
    outer->addWidget(ScrollBox1, 1);
    // A new view size lays the page out again, as a repaint of the page would.
    ScrollBox1->installEventFilter(this);
    // The scrolled content: the paint area with a 10-pixel border around it.
    content_ = new QWidget;
    PaintBox1 = new TPreviewPaintBox(content_);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(10, 10, 186, 186);
    content_->resize(206, 206);
    // The scroll area takes ownership of content_, which was created without a parent.
    ScrollBox1->setWidget(content_);
    PaintBox1->OnPaint = [this] { PaintBox1Paint(); };
    PaintBox1->OnMouseUp = [this](Qt::MouseButton b, int x, int y) { PaintBox1MouseUp(b, x, y); };
    // The cursor has to be registered before this constructor runs, which CreateFormPreview takes
    // care of; otherwise the area keeps the default cursor.
    if (Screen().HasCursor(crZoom))
        PaintBox1->setCursor(Screen().CursorShape(crZoom));

    StatusBar1 = new QWidget(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    auto *status = new QHBoxLayout(StatusBar1);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(2);
    const int widths[2] = {100, 200};
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = new QLabel(StatusBar1);
        statusPanels_[i]->setFrameShape(QFrame::Panel);
        statusPanels_[i]->setFrameShadow(QFrame::Sunken);
        statusPanels_[i]->setFixedWidth(widths[i]);
        status->addWidget(statusPanels_[i]);
    }
    status->addStretch(1);
    outer->addWidget(StatusBar1);
    // The buttons and the scroll area refuse the focus, so the window itself must accept it for
    // key releases to reach keyReleaseEvent.
    setFocusPolicy(Qt::StrongFocus);
}

TFormPreview::~TFormPreview() = default;

QString TFormPreview::StatusPanelText(int panel) const
{
    // Panels other than 0 and 1 read as empty text, and setting them does nothing.
    return panel == 0 || panel == 1 ? statusPanels_[panel]->text() : QString();
}

void TFormPreview::SetStatusPanelText(int panel, const QString &text)
{
    if (panel == 0 || panel == 1)
        statusPanels_[panel]->setText(text);
}

int TFormPreview::HorzRange() const
{
    const QScrollBar *s = ScrollBox1->horizontalScrollBar();
    // A scroll bar's maximum is the content size less the visible part, so the page step is added
    // back. With 970 pixels of content and 800 visible, 170 - 0 + 800 gives 970. When everything
    // fits, the result is the visible size.
    return s->maximum() - s->minimum() + s->pageStep();
}

int TFormPreview::VertRange() const
{
    const QScrollBar *s = ScrollBox1->verticalScrollBar();
    return s->maximum() - s->minimum() + s->pageStep();
}

void TFormPreview::Prepare(TQvReport *report, const QString &caption, std::int32_t helpContext)
{
    setWindowTitle(caption);
    helpContext_ = helpContext;
    QvBtnHelp->setVisible(helpContext > 0);
    const int px = Printer().GetDeviceCaps(LOGPIXELSX);
    const int py = Printer().GetDeviceCaps(LOGPIXELSY);
    // Both directions are brought to the higher resolution so that the page keeps its proportions
    // on a printer with unequal ones. At 600 by 300 dots per inch, a sheet of 5000 by 3500 printer
    // pixels becomes 5000 by 7000. The products are formed in 64 bits before the division.
    const int m = std::max(px, py);
    pagePixelWidth_ = int(std::int64_t(Printer().GetDeviceCaps(PHYSICALWIDTH)) * m / px);
    pagePixelHeight_ = int(std::int64_t(Printer().GetDeviceCaps(PHYSICALHEIGHT)) * m / py);
    printingOffset_ = Printer().PrintingOffset();
    // Held through a QPointer, so it turns null when the report is destroyed; this is why the
    // handlers test it before use.
    previewReport_ = report;
    currentPage_ = 1;
    zoomMode_ = zmWholePage;
}

void TFormPreview::LayOutPage(std::int32_t n)
{
    // Stored before the repaint is requested, because PaintBox1Paint picks the recorded page by
    // it. Prepare must have run earlier, since the page sizes it sets are divisors below.
    currentPage_ = n;
    const double rx = ScrollBox1->width() * 0.95 / pagePixelWidth_;
    const double ry = ScrollBox1->height() * 0.95 / pagePixelHeight_;
    // The smaller ratio makes the whole page fit, the larger one fills the view in one direction
    // and scrolls in the other. For a page of 5000 by 7000 in a box of 1000 by 700, the ratios are
    // 0.19 and 0.095, giving about 475 by 665 pixels or 950 by 1330. In zmFree neither branch runs
    // and the factor set by a mouse click is kept.
    if (zoomMode_ == zmWholePage)
        zoomFactor_ = rx < ry ? rx : ry;
    else if (zoomMode_ == zmFill)
        zoomFactor_ = rx > ry ? rx : ry;
    const int w = int(std::trunc(pagePixelWidth_ * zoomFactor_));
    const int h = int(std::trunc(pagePixelHeight_ * zoomFactor_));
    PaintBox1->resize(w, h);
    // 20 more than the page: the 10-pixel border on both sides.
    content_->resize(w + 20, h + 20);
    PaintBox1->update();
    const std::int32_t pages = previewReport_ ? previewReport_->PageNumber() : 0;
    SetStatusPanelText(0, FormatText(Tr(QStringLiteral("Page %d of %d")), {n, pages}));
    QvBtnFirst->setEnabled(n != 1);
    QvBtnPrevious->setEnabled(n != 1);
    QvBtnNext->setEnabled(n != pages);
    QvBtnLast->setEnabled(n != pages);
}

void TFormPreview::PaintBox1Paint()
{
    if (!previewReport_)
        return;
    // Without recorded pages the paint area stays empty.
    const TMetafile *page = previewReport_->RecordedPage(currentPage_);
    if (!page)
        return;
    QPainter painter(PaintBox1);
    TPainterCanvas canvas(&painter);
    const int w = PaintBox1->width();
    const int h = PaintBox1->height();
    // The paper: a one-pixel black frame filled white.
    canvas.Brush().Color = clWhite;
    canvas.Pen() = TPen{};
    canvas.Rectangle(0, 0, w, h);
    canvas.FillRect(QRect(QPoint(1, 1), QPoint(w - 3, h - 3)));
    // The printable area with the printing offset kept on all four sides.
    const int ox = int(std::trunc(printingOffset_.x() * zoomFactor_));
    // The offset is in printer pixels and shrinks with the page: 100 at a zoom of 0.1 gives 10, so
    // in an area 500 wide the page image runs from x 10 to 489.
    const int oy = int(std::trunc(printingOffset_.y() * zoomFactor_));
    canvas.StretchDraw(QRect(QPoint(ox, oy), QPoint(w - ox - 1, h - oy - 1)), *page);
}

void TFormPreview::QvBtnFirstClick()
{
    if (previewReport_)
        previewReport_->ShowPage(1);
}

void TFormPreview::QvBtnPreviousClick()
{
    // No check for the first page is needed here: ShowPage ignores numbers outside the recorded
    // pages.
    if (previewReport_)
        previewReport_->ShowPage(currentPage_ - 1);
}

void TFormPreview::QvBtnNextClick()
{
    if (previewReport_)
        previewReport_->ShowPage(currentPage_ + 1);
}

void TFormPreview::QvBtnLastClick()
{
    if (previewReport_)
        previewReport_->ShowPage(previewReport_->PageNumber());
}

void TFormPreview::QvBtnZoomClick()
{
    // From zmFree the button also returns to the whole page, because only zmWholePage switches to
    // zmFill.
    zoomMode_ = zoomMode_ == zmWholePage ? zmFill : zmWholePage;
    if (previewReport_)
        previewReport_->ShowPage(currentPage_);
    PaintBox1->repaint();
}

void TFormPreview::PrintPages(bool all)
{
    if (!previewReport_)
        return;
    try {
        // PrintPage draws on the printer's current page and starts none itself, so the document
        // has to be open first. BeginDoc supplies the first page, hence NewPage only from the
        // second on: three pages need two calls.
        Printer().BeginDoc();
        if (all) {
            for (std::int32_t i = 1; i <= previewReport_->PageNumber(); ++i) {
                if (i > 1)
                    Printer().NewPage();
                previewReport_->PrintPage(i);
            }
        } else {
            previewReport_->PrintPage(currentPage_);
        }
        Printer().EndDoc();
    } catch (...) {
        // Nothing half-printed stays queued.
        if (Printer().Printing())
            Printer().Abort();
        // The error still reaches the caller once the print job has been dropped.
        throw;
    }
    // Removes the progress text that PrintPage sent to the status panel through StatusSink.
    SetStatusPanelText(1, QString());
}

void TFormPreview::QvBtnPrint1Click()
{
    PrintPages(false);
}

void TFormPreview::QvBtnPrintAllClick()
{
    PrintPages(true);
}

void TFormPreview::QvBtnExitClick()
{
    // Closing ends the exec() in Preview but does not delete the window, so the next preview uses
    // it again.
    close();
}

void TFormPreview::QvBtnHelpClick()
{
    Application().HelpContext(helpContext_);
}

void TFormPreview::PaintBox1MouseUp(Qt::MouseButton button, int x, int y)
{
    // Must be set before ShowPage below, or LayOutPage would compute the factor afresh and undo
    // the zoom. It is set even when the click changes nothing, so from then on resizing the window
    // keeps the current factor.
    zoomMode_ = zmFree;
    double factor;
    // The limits are tested before the step, so the result may pass them: 1.4 still grows to 2.1,
    // and 0.04 still shrinks to about 0.027. The two factors are inverses, so a left click
    // followed by a right click restores the size.
    if (button == Qt::LeftButton && zoomFactor_ < 1.5)
        factor = 1.5;
    else if (button == Qt::RightButton && zoomFactor_ > 0.03)
        factor = 2.0 / 3.0;
    else
        return;
    QScrollBar *hs = ScrollBox1->horizontalScrollBar();
    QScrollBar *vs = ScrollBox1->verticalScrollBar();
    // The clicked page point; a scroll bar without a range adds nothing.
    const int hr = HorzRange(), vr = VertRange();
    const double hFrac = hr > 0 ? double(hs->value()) / hr : 0.0;
    const double vFrac = vr > 0 ? double(vs->value()) / vr : 0.0;
    const int px = int(std::trunc((x + hFrac) / zoomFactor_));
    const int py = int(std::trunc((y + vFrac) / zoomFactor_));
    zoomFactor_ *= factor;
    if (previewReport_)
        previewReport_->ShowPage(currentPage_);
    PaintBox1->repaint();
    // The ranges as they are after the new size.
    const int hr2 = HorzRange(), vr2 = VertRange();
    // Aims to bring the clicked page point to the middle of the view. The ratio of range to paint
    // area width accounts for the border. For point 3000 at zoom 0.3, a box 800 wide, a page 1500
    // wide and a range of 1520, (900 - 400) * 1520 / 1500 gives 506. setValue clamps results
    // outside the bar's range.
    hs->setValue(int(std::trunc((px * zoomFactor_ - ScrollBox1->width() * 0.5) * hr2 / PaintBox1->width())));
    vs->setValue(int(std::trunc((py * zoomFactor_ - ScrollBox1->height() * 0.5) * vr2 / PaintBox1->height())));
}

void TFormPreview::FormKeyUp(int key)
{
    QScrollBar *hs = ScrollBox1->horizontalScrollBar();
    QScrollBar *vs = ScrollBox1->verticalScrollBar();
    // A page step is 95 percent of the view, so a strip stays visible for orientation: in a view
    // 800 high it moves 760 pixels and keeps 40.
    const int pageV = int(std::trunc(ScrollBox1->height() * 0.95));
    const int pageH = int(std::trunc(ScrollBox1->width() * 0.95));
    auto move = [](QScrollBar *s, int delta) {
        // A hidden bar means the page fits in that direction, so the key does nothing; otherwise
        // setValue stops at the ends of the range.
        if (s->isVisible())
            s->setValue(s->value() + delta);
    };
    switch (key) {
    case Qt::Key_Down: move(vs, vs->singleStep()); break;
    case Qt::Key_Up: move(vs, -vs->singleStep()); break;
    case Qt::Key_PageDown: move(vs, pageV); break;
    case Qt::Key_PageUp: move(vs, -pageV); break;
    case Qt::Key_Right: move(hs, hs->singleStep()); break;
    case Qt::Key_Left: move(hs, -hs->singleStep()); break;
    // Home and End move sideways by one page step; they do not jump to the ends of the document.
    case Qt::Key_Home: move(hs, -pageH); break;
    case Qt::Key_End: move(hs, pageH); break;
    default: break;
    }
}

bool TFormPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Before the window is visible Preview does the first layout itself. LayOutPage resizes only
    // the content inside the scroll area, so it does not set off this branch again. The event is
    // passed on in either case, so the scroll area still handles its own resize.
    if (watched == ScrollBox1 && event->type() == QEvent::Resize && previewReport_ && isVisible())
        previewReport_->ShowPage(currentPage_);
    return QDialog::eventFilter(watched, event);
}

void TFormPreview::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends repeated releases; ignoring them gives one step for each real press.
    if (!event->isAutoRepeat())
        FormKeyUp(event->key());
    QDialog::keyReleaseEvent(event);
}

// --- Report operations -----------------------------------------------------------

void PrintThroughPreview(TQvReport &r, const std::function<void()> &layOut, const QString &fallbackDocName)
{
    try {
        r.BeginDoc();
        layOut();
        TPrinter::instance().SetFallbackDocName(fallbackDocName);
        r.Preview(Tr(QStringLiteral("Preview Output on ")) + r.Printers().value(r.PrinterIndex()), 15);
        r.EndDoc();
    } catch (const std::exception &e) {
        // A report still printing is ended before anything else, also after a cancel. A second
        // failure while ending it is swallowed so that the first error is the one shown.
        if (r.Printing()) {
            try {
                r.EndDoc();
            } catch (const std::exception &) {
            }
        }
        if (dynamic_cast<const EAbort *>(&e))
            return; // cancelled by the user: nothing to tell
        const auto *ex = dynamic_cast<const Exception *>(&e);
        // The program's own exceptions carry their text as a QString; for other standard
        // exceptions what() is read as UTF-8.
        Application().ShowException(ex ? ex->Message() : QString::fromUtf8(e.what()));
    }
}

void TQvReport::Preview(const QString &caption, std::int32_t helpContext)
{
    NumberRunningHeads();
    if (!FormPreview)
        CreateFormPreview();
    // Comes before show(), because the resize events it causes can already lead to ShowPage, which
    // needs this report and its page sizes.
    FormPreview->Prepare(this, caption, helpContext);
    // Shown first, so that the page is laid out for the window's real size.
    FormPreview->setWindowModality(Qt::ApplicationModal);
    // Maximised is a request to the window manager; without one the window
    // still covers the screen's work area and comes to the front.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && !FormPreview->isVisible())
        FormPreview->setGeometry(screen->availableGeometry());
    FormPreview->setWindowState(FormPreview->windowState() | Qt::WindowMaximized);
    FormPreview->show();
    FormPreview->raise();
    FormPreview->activateWindow();
    // Forces the pending layout now, so that ShowPage(1) computes the zoom from the scroll area's
    // final size.
    FormPreview->layout()->activate();
    ShowPage(1);
    // While the preview runs it shows the report's progress, unless the
    // report's owner takes it.
    const auto restoreSink = qScopeGuard([this, ownSink = StatusSink] { StatusSink = ownSink; });
    if (!StatusSink)
        StatusSink = [](const QString &text) {
            if (FormPreview)
                FormPreview->SetStatusPanelText(1, text);
        };
    // Blocks until the window is closed; on the way out, also by an exception, the guard puts back
    // the StatusSink the report had before.
    FormPreview->exec();
}

void TQvReport::ShowPage(std::int32_t n)
{
    // Quietly refusing a bad number lets the page buttons pass their neighbours unchecked.
    if (n < 1 || n > std::int32_t(Pages.size()) || !FormPreview)
        return;
    // Ends recording first, so that the page is drawn from a finished metafile.
    CloseRecordedPage();
    FormPreview->LayOutPage(n);
}

// --- Unit start and end --------------------------------------------------------------

void CreateFormPreview()
{
    if (FormPreview)
        return;
    // Registered before the window is made, because its constructor asks for this cursor.
    Screen().SetCursorShape(crZoom, ZoomCursor());
    FormPreview = new TFormPreview;
    FormPreview->setWindowState(Qt::WindowMaximized);
}

void FreeFormPreview()
{
    delete FormPreview;
    // Resetting the pointer lets a later preview create a new window and keeps the progress
    // callback from using the deleted one.
    FormPreview = nullptr;
}
