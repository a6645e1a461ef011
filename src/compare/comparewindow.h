#pragma once

// The compare window: two to eight fonts with the same text at the same
// size, one block each (or two overlaid), their order, their differences
// and their printed sheet.

#include "compare/comparefonts.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class TQvReport;

// The area that draws the blocks; its drawer is the seam a text engine of
// its own takes over.
class TCompareView final : public QWidget
{
    Q_OBJECT
public:
    explicit TCompareView(QWidget *parent = nullptr);
    void SetContent(const QList<TCompareFont> *fonts, const QString &text, int points, bool overlay);
    void SetDrawer(std::unique_ptr<TFontBlockDrawer> drawer);
    const TFontBlockDrawer &Drawer() const { return *drawer_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<TFontBlockDrawer> drawer_;
    TCompareLabels labels_;
    const QList<TCompareFont> *fonts_ = nullptr;
    QString text_;
    int points_ = 24;
    bool overlay_ = false;
    int height_ = 0;
};

class TFormCompare final : public QWidget
{
    Q_OBJECT
public:
    explicit TFormCompare(QWidget *parent = nullptr);
    ~TFormCompare() override;

    // Controls.
    QLineEdit *EditText = nullptr;
    QSpinBox *SpinSize = nullptr;
    QListWidget *ListFonts = nullptr;
    QPushButton *ButtonUp = nullptr, *ButtonDown = nullptr, *ButtonRemove = nullptr;
    QCheckBox *CheckOverlay = nullptr;
    QPushButton *ButtonDifferences = nullptr, *ButtonPrint = nullptr;
    TCompareView *View = nullptr;

    const TCompareList &Fonts() const { return fonts_; }
    // Adds a face of a file or an installed family; the text for the
    // status line of the window that added it ("... added to compare (2 of
    // 8)", "... is compared already", "The compare window is full").
    QString AddFile(const QString &file, int face = 0);
    QString AddInstalledFamily(const QString &family);

    // The buttons: the font picked moves up or down, or leaves.
    void ButtonUpClick();
    void ButtonDownClick();
    void ButtonRemoveClick();
    // The difference table of the two fonts picked (or the first two).
    void ButtonDifferencesClick();
    // Prints the comparison (and, with two fonts, their differences)
    // through the report component's preview.
    void ButtonPrintClick();
    // The two fonts the difference table compares: the picked ones, else
    // the first two; -1 when there are fewer than two.
    std::pair<int, int> DifferencePair() const;

    // Where printing gets its report (the main window's); null: no printing.
    void SetReportSource(std::function<TQvReport *()> source) { reportSource_ = std::move(source); }

private:
    void refresh();

    TCompareList fonts_;
    std::function<TQvReport *()> reportSource_;
};

// The difference table of two fonts in a table widget (rows: what, first,
// second; differing rows bold).
void FillDifferenceTable(QTableWidget *table, const TCompareFont &first, const TCompareFont &second);
