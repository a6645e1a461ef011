#pragma once

// The compare window: two to eight fonts with the same text at the same
// size, one block each (or two overlaid), their order, their differences
// and their printed sheet.

#include "compare/comparefonts.h"
#include "compare/compareshaping.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;
class TQvReport;
class TShapedBlockDrawer;

// The area that draws the blocks through a drawer its window owns.
class TCompareView final : public QWidget
{
    Q_OBJECT
public:
    explicit TCompareView(QWidget *parent = nullptr);
    void SetContent(const QList<TCompareFont> *fonts, const QString &text, int points, bool overlay);
    // The drawer (kept by the caller while the view draws); null draws nothing.
    void SetDrawer(const TFontBlockDrawer *drawer);
    const TFontBlockDrawer *Drawer() const { return drawer_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TFontBlockDrawer *drawer_ = nullptr;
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
    // What every font is shaped with: the features of all fonts (ticked on,
    // unticked off, partly ticked: each font's own choice; the tag is the
    // item's data), the named instances of all fonts ("" the default), a
    // value per axis tag (at its minimum: the instance's), the language
    // systems of all fonts (the first: found from the text).
    QListWidget *ListFeatures = nullptr;
    QComboBox *ComboInstance = nullptr;
    QList<QDoubleSpinBox *> SpinAxes; // objectName "SpinAxis_<tag>"
    QComboBox *ComboLanguage = nullptr;
    TCompareView *View = nullptr;

    const TCompareList &Fonts() const { return fonts_; }
    // The drawer of the blocks, on the text engine.
    const TShapedBlockDrawer &Drawer() const { return *drawer_; }
    // The choices as the controls show them.
    TCompareShaping Shaping() const;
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
    // Fills the shaping controls from what the fonts offer, keeping the
    // choices still offered.
    void fillShapingControls();
    // Hands the controls' choices to the drawer and redraws.
    void shapingChanged();

    TCompareList fonts_;
    std::unique_ptr<TShapedBlockDrawer> drawer_;
    TShapingOffer offer_;
    QList<std::shared_ptr<const TTextFace>> offerFaces_; // the faces offer_ is of
    QWidget *panelAxes_ = nullptr;
    bool filling_ = false;
    std::function<TQvReport *()> reportSource_;
};

// The difference table of two fonts in a table widget (rows: what, first,
// second; differing rows bold).
void FillDifferenceTable(QTableWidget *table, const TCompareFont &first, const TCompareFont &second);
