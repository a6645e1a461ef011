#pragma once

// The inspector: what a font file holds beyond its names, for the face the
// main window shows. Tester (features, axes, language systems, waterfall on
// the user's text), Glyphs (every character mapped, by Unicode block),
// Languages (fontconfig's orthographies, near misses first) and Facts
// (the facts sheet's lines and the vertical metrics). Everything is read from
// and drawn with the file itself through the text engine.

#include "inspector/shapedtextview.h"
#include "textengine/textface.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QTabWidget;
class TGlyphGrid;

// A large view of one glyph, with its outline's box and the baseline.
class TGlyphDetailView final : public QWidget
{
public:
    explicit TGlyphDetailView(QWidget *parent = nullptr);
    void SetGlyph(std::shared_ptr<const TTextFace> face, quint32 glyph);
    QSize sizeHint() const override { return {220, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const TTextFace> face_;
    quint32 glyph_ = 0;
    bool shown_ = false;
};

class TFormInspector final : public QWidget
{
    Q_OBJECT
public:
    explicit TFormInspector(QWidget *parent = nullptr);
    ~TFormInspector() override;

    // Shows a face of a font file; an empty path shows that there is none.
    // The user's sample text and size stay; features, coordinates and the
    // language system start afresh for each font.
    void ShowFontFile(const QString &path, int face = 0);
    void SetSampleText(const QString &text);

    const std::shared_ptr<const TTextFace> &Face() const { return face_; }
    const TTextSettings &Settings() const { return settings_; }

    // Controls, for the tabs and for tests.
    QLabel *LabelFont = nullptr;
    QTabWidget *TabsInspector = nullptr;
    // Tester.
    QPlainTextEdit *EditSample = nullptr;
    QSpinBox *SpinSize = nullptr;
    QComboBox *ComboLanguage = nullptr;
    QListWidget *ListFeatures = nullptr;
    QLabel *LabelFeatureChanges = nullptr;
    QWidget *PanelAxes = nullptr;
    QLabel *LabelNoAxes = nullptr;
    QList<QSlider *> SliderAxes;
    QList<QDoubleSpinBox *> SpinAxes;
    QListWidget *ListInstances = nullptr;
    TShapedTextView *ViewSample = nullptr;
    TShapedTextView *ViewWaterfall = nullptr;
    // Glyphs.
    QLineEdit *EditGlyphSearch = nullptr;
    QLabel *LabelGlyphCounts = nullptr;
    TGlyphGrid *GridGlyphs = nullptr;
    TGlyphDetailView *ViewGlyph = nullptr;
    QLabel *LabelGlyph = nullptr;
    // Languages.
    QLabel *LabelLanguages = nullptr;
    QListWidget *ListLanguages = nullptr;
    // Facts.
    QPlainTextEdit *TextFacts = nullptr;

    // The sizes of the waterfall, in points.
    static QList<int> WaterfallSizes();
    // The search of the glyph tab: a character or a code point ("U+0151",
    // "0151"); false when the font does not map it.
    bool FindGlyph(const QString &query);
    // The item of a feature in ListFeatures; null when the list lacks it.
    QListWidgetItem *FeatureItem(const QString &tag) const;

private:
    void CreateControls();
    QWidget *CreateTesterTab();
    QWidget *CreateGlyphsTab();
    QWidget *CreateLanguagesTab();
    QWidget *CreateFactsTab();
    void ShowFeatures();
    void FillFeatureList();
    void ShowAxes();
    void ShowGlyphs();
    void ShowLanguages();
    void ShowFacts();
    void ShowGlyphDetail(char32_t code);
    void FeatureToggled(QListWidgetItem *item);
    void AxisMoved(int axis, float value);
    void InstanceChosen(int row);
    void LanguageChosen(int index);
    void SampleEdited();
    void SizeChanged(int points);
    // The views drawn again with the settings.
    void Reshape();
    // The tabs other than the tester are filled when first shown for a font.
    void FillTab(int index);

    std::shared_ptr<const TTextFace> face_;
    QList<TFontAxis> axes_;
    QList<TLanguageSystem> systems_; // the language choices after the first

    TTextSettings settings_;
    QString file_;
    int faceIndex_ = 0;
    QDateTime fileTime_;
    qint64 fileSize_ = -1;
    bool filling_ = false;
    QList<bool> tabFilled_;
};
