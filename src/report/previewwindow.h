#pragma once

// The print preview window: recorded pages shown, zoomed and printed.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QWidget;
class TQvReport;

enum TZoomMode : std::uint8_t { zmWholePage = 0, zmFill = 1, zmFree = 2 };

// The paint area of the preview: the paper image with the page on it.
class TPreviewPaintBox final : public QWidget
{
public:
    explicit TPreviewPaintBox(QWidget *parent);
    std::function<void()> OnPaint;
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The print preview window: one for the program, shown modally by a
// report's Preview for that report's recorded pages.
class TFormPreview final : public QDialog
{
public:
    TFormPreview();
    ~TFormPreview() override;

    QWidget *Panel1;
    QToolButton *QvBtnFirst, *QvBtnPrevious, *QvBtnNext, *QvBtnLast, *QvBtnZoom;
    QToolButton *QvBtnPrint1, *QvBtnPrintAll, *QvBtnExit, *QvBtnHelp;
    QScrollArea *ScrollBox1;
    TPreviewPaintBox *PaintBox1;
    QWidget *StatusBar1;

    // Text of status panel 0 (page position) or 1 (printing progress).
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString &text);

    std::int32_t HelpContextNumber() const { return helpContext_; }

    // Preview state.
    TQvReport *PreviewReport() const { return previewReport_; }
    std::int32_t CurrentPage() const { return currentPage_; }
    TZoomMode ZoomMode() const { return zoomMode_; }
    double ZoomFactor() const { return zoomFactor_; }
    std::int32_t PagePixelWidth() const { return pagePixelWidth_; }   // pixels at the higher resolution
    std::int32_t PagePixelHeight() const { return pagePixelHeight_; }
    QPoint PrintingOffset() const { return printingOffset_; }         // printer pixels

    // Handlers.
    void PaintBox1Paint();
    void QvBtnFirstClick();
    void QvBtnPreviousClick();
    void QvBtnNextClick();
    void QvBtnLastClick();
    void QvBtnZoomClick();
    void QvBtnPrint1Click();
    void QvBtnPrintAllClick();
    void QvBtnExitClick();
    void QvBtnHelpClick();
    void PaintBox1MouseUp(Qt::MouseButton button, int x, int y);
    void FormKeyUp(int key);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TQvReport;
    void Prepare(TQvReport *report, const QString &caption, std::int32_t helpContext);
    void LayOutPage(std::int32_t n);
    void PrintPages(bool all);
    // The scroll bars' ranges: the extent of the scrolled content, pixels.
    int HorzRange() const;
    int VertRange() const;

    QLabel *statusPanels_[2];
    QWidget *content_;
    std::int32_t helpContext_ = 0;
    QPointer<TQvReport> previewReport_;
    std::int32_t currentPage_ = 1;
    TZoomMode zoomMode_ = zmWholePage;
    double zoomFactor_ = 1.0;              // screen pixels per page pixel
    std::int32_t pagePixelWidth_ = 0, pagePixelHeight_ = 0;
    QPoint printingOffset_;
};

// The program's preview window; null before CreateFormPreview.
extern TFormPreview *FormPreview;

// The preview window (no owner, maximised) and the zoom cursor 12; made by
// the first preview when nobody made it before.
void CreateFormPreview();
// Program end: frees the preview window.
void FreeFormPreview();
