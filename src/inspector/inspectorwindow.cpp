/*
 * Shows one font face in four tabs: sample text shaped with chosen features, axes and language, a
 * glyph browser, language coverage and a list of facts. ShowFontFile loads the face, drops the
 * choices made for the last one and fills the tester and the tab in front; the others are filled
 * by FillTab when first opened. The tester's controls write into settings_ and end in Reshape,
 * which passes it to both text views. While filling_ is set, the handlers of the axis and feature
 * controls ignore changes the code itself makes.
 */
#include "inspector/inspectorwindow.h"

#include "inspector/glyphgrid.h"
#include "library/languagecoverage.h"
#include "platform/fonts/fontfacade.h"
#include "platform/fonts/orthographies.h"
#include "platform/system/translation.h"
#include "report/specimen.h"
#include "report/unicodeblocks.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A slider holds whole numbers, so an axis is spread over this many steps: on one from 100 to 900
// a step is 0.8 units. Finer values come from the spin box.
constexpr int SliderSteps = 1000;

// The order must be that of the addTab calls in CreateControls, since the tab widget's index is
// used directly in FillTab and in tabFilled_. TabCount gives the length of that list.
enum Tab { TabTester, TabGlyphs, TabLanguages, TabFacts, TabCount };

QString CodePointText(char32_t code)
{
    // Padded to four hex digits, longer codes stay whole: 0x151 becomes U+0151 and 0x1F600 becomes
    // U+1F600.
    return QStringLiteral("U+%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper();
}

QString CharText(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

QString AxisValueText(float v)
{
    // Six significant digits without trailing zeros: 400 stays "400" and 62.5 stays "62.5".
    return QString::number(double(v), 'g', 6);
}

} // namespace

TGlyphDetailView::TGlyphDetailView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMinimumSize(160, 160);
}

// A null face blanks the view; FindGlyph and ShowGlyphs use that when there is no glyph to show.
void TGlyphDetailView::SetGlyph(std::shared_ptr<const TTextFace> face, quint32 glyph)
{
    face_ = std::move(face);
    glyph_ = glyph;
    shown_ = face_ != nullptr;
    update();
}

void TGlyphDetailView::paintEvent(QPaintEvent *)
{
    if (!shown_ || !face_->Valid())
        return;
    QPainter p(this);
    const TVerticalMetrics &m = face_->Metrics();
    // The descender is negative below the baseline, so its sign is turned. Without hhea values one
    // em above the baseline is taken. The ascent is at least 1, which keeps the sum that size is
    // divided by above zero.
    const int ascent = m.hheaKnown ? std::max(m.hheaAscender, 1) : face_->UnitsPerEm();
    const int descent = m.hheaKnown ? std::max(-m.hheaDescender, 0) : 0;
    // Chosen so that ascent and descent together fill the height less 10 pixels at top and bottom.
    // For a height of 260, 1000 units per em, ascent 900 and descent 300, size is 240 * 1000 /
    // 1200 = 200; scale is then 0.2 and the baseline lies at 10 + 180 = 190.
    const qreal size = (height() - 20) * qreal(face_->UnitsPerEm()) / (ascent + descent);
    TShapedText shaped(face_);
    shaped.SetPixelSize(size);
    const TGlyphBox box = face_->GlyphBox(glyph_);
    const qreal scale = size / face_->UnitsPerEm();
    // Centred by the advance, not by the outline, so a glyph reaching past its advance is seen to
    // stick out over the lines drawn next: the baseline, the origin and the advance.
    const QPointF origin((width() - box.advance * scale) / 2, 10 + ascent * scale);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(QPointF(0, origin.y()), QPointF(width(), origin.y()));
    p.drawLine(QPointF(origin.x(), 0), QPointF(origin.x(), height()));
    p.drawLine(QPointF(origin.x() + box.advance * scale, 0), QPointF(origin.x() + box.advance * scale, height()));
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shaped.GlyphPath(glyph_).translated(origin), palette().color(QPalette::Text));
    if (box.known) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // Font units count upwards and the widget's y downwards, so the top edge is the baseline
        // less yMax.
        p.drawRect(QRectF(origin.x() + box.xMin * scale, origin.y() - box.yMax * scale, (box.xMax - box.xMin) * scale,
                          (box.yMax - box.yMin) * scale));
    }
}

TFormInspector::TFormInspector(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormInspector"));
    setWindowTitle(Tr(QStringLiteral("Inspector")));
    resize(900, 640);
    // The controls must exist before ShowFontFile, which writes into them. The empty path brings
    // the window into its state without a font and gives tabFilled_ its length.
    CreateControls();
    ShowFontFile(QString());
}

TFormInspector::~TFormInspector() = default;

QList<int> TFormInspector::WaterfallSizes()
{
    return {8, 10, 12, 14, 18, 24, 36, 48, 72};
}

void TFormInspector::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    LabelFont = new QLabel(this);
    LabelFont->setObjectName(QStringLiteral("LabelFont"));
    LabelFont->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(LabelFont);
    TabsInspector = new QTabWidget(this);
    TabsInspector->setObjectName(QStringLiteral("TabsInspector"));
    TabsInspector->addTab(CreateTesterTab(), Tr(QStringLiteral("Tester")));
    TabsInspector->addTab(CreateGlyphsTab(), Tr(QStringLiteral("Glyphs")));
    TabsInspector->addTab(CreateLanguagesTab(), Tr(QStringLiteral("Languages")));
    TabsInspector->addTab(CreateFactsTab(), Tr(QStringLiteral("Facts")));
    layout->addWidget(TabsInspector, 1);
    // Connected once all tabs are in, because adding the first one already changes the current
    // tab.
    connect(TabsInspector, &QTabWidget::currentChanged, this, &TFormInspector::FillTab);
}

QWidget *TFormInspector::CreateTesterTab()
{
    // Made without a parent, since addTab takes the page over; the widgets below belong to the
    // page and go with it.
    auto *tab = new QWidget;
    auto *split = new QSplitter(Qt::Horizontal, tab);
    auto *outer = new QHBoxLayout(tab);
    outer->addWidget(split);

    auto *left = new QWidget(split);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(Tr(QStringLiteral("Script and language:")), left));
    ComboLanguage = new QComboBox(left);
    ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    l->addWidget(ComboLanguage);
    l->addWidget(new QLabel(Tr(QStringLiteral("Features:")), left));
    ListFeatures = new QListWidget(left);
    ListFeatures->setObjectName(QStringLiteral("ListFeatures"));
    l->addWidget(ListFeatures, 2);
    LabelFeatureChanges = new QLabel(left);
    LabelFeatureChanges->setObjectName(QStringLiteral("LabelFeatureChanges"));
    LabelFeatureChanges->setWordWrap(true);
    l->addWidget(LabelFeatureChanges);
    l->addWidget(new QLabel(Tr(QStringLiteral("Axes:")), left));
    LabelNoAxes = new QLabel(Tr(QStringLiteral("This font has no variation axes.")), left);
    LabelNoAxes->setObjectName(QStringLiteral("LabelNoAxes"));
    l->addWidget(LabelNoAxes);
    PanelAxes = new QWidget(left);
    PanelAxes->setObjectName(QStringLiteral("PanelAxes"));
    // ShowAxes casts this panel's layout to a grid without asking, so it has to be a QGridLayout.
    // The layout stays for the life of the panel while its widgets come and go with each font.
    new QGridLayout(PanelAxes);
    l->addWidget(PanelAxes);
    ListInstances = new QListWidget(left);
    ListInstances->setObjectName(QStringLiteral("ListInstances"));
    l->addWidget(ListInstances, 1);

    auto *right = new QWidget(split);
    auto *r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    EditSample = new QPlainTextEdit(right);
    EditSample->setObjectName(QStringLiteral("EditSample"));
    EditSample->setFixedHeight(60);
    // The Tab key moves on to the next control instead of putting a tab into the sample.
    EditSample->setTabChangesFocus(true);
    row->addWidget(EditSample, 1);
    auto *sizeLabel = new QLabel(Tr(QStringLiteral("Size:")), right);
    row->addWidget(sizeLabel);
    SpinSize = new QSpinBox(right);
    SpinSize->setObjectName(QStringLiteral("SpinSize"));
    SpinSize->setRange(4, 400);
    SpinSize->setValue(36);
    sizeLabel->setBuddy(SpinSize);
    row->addWidget(SpinSize);
    r->addLayout(row);
    ViewSample = new TShapedTextView(right);
    ViewSample->setObjectName(QStringLiteral("ViewSample"));
    auto *sampleScroll = new QScrollArea(right);
    sampleScroll->setWidget(ViewSample);
    sampleScroll->setWidgetResizable(true);
    r->addWidget(sampleScroll, 1);
    r->addWidget(new QLabel(Tr(QStringLiteral("Waterfall:")), right));
    ViewWaterfall = new TShapedTextView(right);
    ViewWaterfall->setObjectName(QStringLiteral("ViewWaterfall"));
    auto *waterScroll = new QScrollArea(right);
    waterScroll->setWidget(ViewWaterfall);
    waterScroll->setWidgetResizable(true);
    r->addWidget(waterScroll, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 600});

    // The connections come last, so that the values set above, such as the size of 36, do not
    // reach handlers while the tab is half built.
    connect(ListFeatures, &QListWidget::itemChanged, this, &TFormInspector::FeatureToggled);
    connect(ListFeatures, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // The item is null when nothing is current, and the line that says a font has no features
        // carries no tag; both only clear the label.
        if (!item || !face_ || item->data(Qt::UserRole).toString().isEmpty()) {
            LabelFeatureChanges->clear();
            return;
        }
        const QString tag = item->data(Qt::UserRole).toString();
        QStringList chars;
        for (char32_t c : face_->CharactersChangedBy(tag))
            chars << CharText(c);
        LabelFeatureChanges->setText(chars.isEmpty() ? Tr(QStringLiteral("%1 changes no character by itself.")).arg(tag)
                                                     : Tr(QStringLiteral("%1 changes: %2")).arg(tag, chars.join(QLatin1Char(' '))));
    });
    connect(ListInstances, &QListWidget::currentRowChanged, this, &TFormInspector::InstanceChosen);
    connect(ComboLanguage, &QComboBox::currentIndexChanged, this, &TFormInspector::LanguageChosen);
    connect(EditSample, &QPlainTextEdit::textChanged, this, &TFormInspector::SampleEdited);
    connect(SpinSize, &QSpinBox::valueChanged, this, &TFormInspector::SizeChanged);
    return tab;
}

QWidget *TFormInspector::CreateGlyphsTab()
{
    auto *tab = new QWidget;
    auto *l = new QVBoxLayout(tab);
    auto *row = new QHBoxLayout;
    auto *searchLabel = new QLabel(Tr(QStringLiteral("Find (character or U+XXXX):")), tab);
    row->addWidget(searchLabel);
    EditGlyphSearch = new QLineEdit(tab);
    EditGlyphSearch->setObjectName(QStringLiteral("EditGlyphSearch"));
    searchLabel->setBuddy(EditGlyphSearch);
    row->addWidget(EditGlyphSearch, 1);
    LabelGlyphCounts = new QLabel(tab);
    LabelGlyphCounts->setObjectName(QStringLiteral("LabelGlyphCounts"));
    row->addWidget(LabelGlyphCounts, 2);
    l->addLayout(row);
    auto *split = new QSplitter(Qt::Horizontal, tab);
    GridGlyphs = new TGlyphGrid(split);
    GridGlyphs->setObjectName(QStringLiteral("GridGlyphs"));
    auto *detail = new QWidget(split);
    auto *d = new QVBoxLayout(detail);
    ViewGlyph = new TGlyphDetailView(detail);
    ViewGlyph->setObjectName(QStringLiteral("ViewGlyph"));
    d->addWidget(ViewGlyph, 1);
    LabelGlyph = new QLabel(detail);
    LabelGlyph->setObjectName(QStringLiteral("LabelGlyph"));
    LabelGlyph->setWordWrap(true);
    LabelGlyph->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d->addWidget(LabelGlyph);
    split->setStretchFactor(0, 1);
    split->setSizes({620, 240});
    l->addWidget(split, 1);
    // The search runs on Enter, not with each key, so a code point half typed is not looked up.
    connect(EditGlyphSearch, &QLineEdit::returnPressed, this, [this] { FindGlyph(EditGlyphSearch->text()); });
    // Clicks and searches both arrive here through the grid's signal, so the details follow the
    // selection whichever way it was made.
    connect(GridGlyphs, &TGlyphGrid::SelectionChanged, this, &TFormInspector::ShowGlyphDetail);
    return tab;
}

QWidget *TFormInspector::CreateLanguagesTab()
{
    auto *tab = new QWidget;
    auto *l = new QVBoxLayout(tab);
    LabelLanguages = new QLabel(tab);
    LabelLanguages->setObjectName(QStringLiteral("LabelLanguages"));
    LabelLanguages->setWordWrap(true);
    l->addWidget(LabelLanguages);
    ListLanguages = new QListWidget(tab);
    ListLanguages->setObjectName(QStringLiteral("ListLanguages"));
    l->addWidget(ListLanguages, 1);
    return tab;
}

QWidget *TFormInspector::CreateFactsTab()
{
    auto *tab = new QWidget;
    auto *l = new QVBoxLayout(tab);
    TextFacts = new QPlainTextEdit(tab);
    TextFacts->setObjectName(QStringLiteral("TextFacts"));
    TextFacts->setReadOnly(true);
    l->addWidget(TextFacts);
    return tab;
}

// Loads a face and starts the window afresh for it; an empty path shows no font. The sample text
// and its size survive, as only the features, variations and language system in settings_ are
// cleared.
void TFormInspector::ShowFontFile(const QString &path, int face)
{
    // The same face again (the main window showing it anew): the user's
    // choices stay, unless the file has changed meanwhile.
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    // Needs a loaded face, so a file that failed to load is tried again each time it is shown.
    if (face_ && path == file_ && face == faceIndex_ && modified == fileTime_ && info.size() == fileSize_)
        return;
    fileTime_ = modified;
    fileSize_ = info.size();
    file_ = path;
    faceIndex_ = face;
    face_ = path.isEmpty() ? nullptr : TTextFace::FromFile(path, face);
    if (face_ && !face_->Valid()) {
        LabelFont->setText(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), face_->Problem()));
        // The reason stays in the label while the face itself is dropped, so everything below
        // treats an unusable file like no font.
        face_.reset();
    } else if (face_) {
        // OpenType name ids 16 and 17 are the typographic family and style. A font without them is
        // named by ids 1 and 2.
        QString family = face_->Name(16);
        if (family.isEmpty())
            family = face_->Name(1);
        QString style = face_->Name(17);
        if (style.isEmpty())
            style = face_->Name(2);
        const QString name = QStringLiteral("%1 %2").arg(family.isEmpty() ? Tr(QStringLiteral("unknown")) : family, style).trimmed();
        // Faces in a collection count from 0 but are shown from 1, so face 1 reads "font 2". The
        // first face is shown without a number.
        LabelFont->setText(face > 0 ? Tr(QStringLiteral("%1 (%2, font %3)")).arg(name, path).arg(face + 1)
                                    : QStringLiteral("%1 (%2)").arg(name, path));
        setWindowTitle(Tr(QStringLiteral("Inspector - %1")).arg(name));
    } else {
        LabelFont->setText(Tr(QStringLiteral("No font shown.")));
    }
    if (!face_)
        setWindowTitle(Tr(QStringLiteral("Inspector")));
    // Cleared before the controls are filled, since FillFeatureList reads both the features
    // switched by the user and the language system from settings_.
    settings_.features.clear();
    settings_.variations.clear();
    settings_.system = {};
    axes_ = face_ ? face_->Axes() : QList<TFontAxis>();
    filling_ = true;
    ShowFeatures();
    ShowAxes();
    filling_ = false;
    // The other tabs keep their old contents until they are opened, but are marked as not filled.
    // The tester counts as filled, having just been done by ShowFeatures and ShowAxes.
    tabFilled_ = QList<bool>(TabCount, false);
    tabFilled_[TabTester] = true;
    ViewSample->SetFace(face_);
    ViewWaterfall->SetFace(face_);
    Reshape();
    // The tab in front does not change here, so no currentChanged comes and it has to be filled by
    // hand.
    FillTab(TabsInspector->currentIndex());
}

void TFormInspector::SetSampleText(const QString &text)
{
    // Setting equal text would still replace the document and lose the cursor and the undo steps.
    // A real change reaches settings_.text through textChanged and SampleEdited.
    if (EditSample->toPlainText() != text)
        EditSample->setPlainText(text);
}

void TFormInspector::ShowFeatures()
{
    // Without the block, clearing and refilling the box would call LanguageChosen, which fills the
    // feature list and reshapes. The list is filled once at the end instead.
    QSignalBlocker block(ComboLanguage);
    ComboLanguage->clear();
    // Kept for LanguageChosen, which turns a row of the box back into a system: row 0 is the
    // automatic choice and row n is systems_[n - 1].
    systems_ = face_ ? face_->LanguageSystems() : QList<TLanguageSystem>();
    const QList<TLanguageSystem> &systems = systems_;
    // All at once: a font may declare many.
    QStringList choices{Tr(QStringLiteral("Automatic (from the text)"))};
    for (const TLanguageSystem &s : systems)
        choices << QStringLiteral("%1 / %2").arg(s.script, s.language);
    ComboLanguage->addItems(choices);
    if (face_ && systems.isEmpty())
        ComboLanguage->setItemText(0, Tr(QStringLiteral("Automatic (the font declares no language systems)")));
    ComboLanguage->setCurrentIndex(0);

    FillFeatureList();
}

// Lists the features of the language system in settings_. It runs for a new font and again for
// each language chosen.
void TFormInspector::FillFeatureList()
{
    // Keeps itemChanged and currentItemChanged quiet while items come and go. That is also why the
    // label of changed characters is cleared by hand.
    QSignalBlocker block(ListFeatures);
    ListFeatures->clear();
    LabelFeatureChanges->clear();
    if (!face_)
        return;
    const QList<TFontFeature> features = face_->Features(settings_.system);
    if (features.isEmpty()) {
        // This line has no tag in its data, and by that FeatureToggled and the label's handler
        // know it is no feature.
        ListFeatures->addItem(settings_.system.script.isEmpty()
                                  ? Tr(QStringLiteral("This font has no OpenType features."))
                                  : Tr(QStringLiteral("This font has no OpenType features for this language.")));
        return;
    }
    for (const TFontFeature &f : features) {
        const QString name = f.name.isEmpty() ? Tr(QStringLiteral("unknown")) : f.name;
        // Made whole before it joins the list: the list hears of it once.
        auto *item = new QListWidgetItem(
            QStringLiteral("%1  %2%3").arg(f.tag, name, f.byDefault ? Tr(QStringLiteral(" (on by default)")) : QString()));
        item->setData(Qt::UserRole, f.tag);
        // Kept with the item so that FeatureToggled can tell a real choice from a return to the
        // default.
        item->setData(Qt::UserRole + 1, f.byDefault);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A choice made earlier wins over the font's default: a feature that is on by default and
        // was switched off stays unchecked when another language lists it again.
        const auto set = settings_.features.constFind(f.tag);
        const bool on = set != settings_.features.cend() ? *set : f.byDefault;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        ListFeatures->addItem(item);
    }
}

// Null when the list shows no such feature. The item lives only until FillFeatureList next clears
// the list.
QListWidgetItem *TFormInspector::FeatureItem(const QString &tag) const
{
    for (int i = 0; i < ListFeatures->count(); ++i)
        if (ListFeatures->item(i)->data(Qt::UserRole).toString() == tag)
            return ListFeatures->item(i);
    return nullptr;
}

void TFormInspector::ShowAxes()
{
    // Direct children only, because a spin box owns a line edit of its own, which goes with it and
    // would otherwise be deleted twice. The layout is no widget and stays.
    qDeleteAll(PanelAxes->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    SliderAxes.clear();
    SpinAxes.clear();
    auto *grid = static_cast<QGridLayout *>(PanelAxes->layout());
    for (int i = 0; i < axes_.size(); ++i) {
        const TFontAxis &a = axes_[i];
        auto *label = new QLabel(Tr(QStringLiteral("%1 %2 (%3 to %4, default %5)"))
                                     .arg(a.tag, a.name, AxisValueText(a.minimum), AxisValueText(a.maximum),
                                          AxisValueText(a.defaultValue)),
                                 PanelAxes);
        auto *slider = new QSlider(Qt::Horizontal, PanelAxes);
        slider->setObjectName(QStringLiteral("SliderAxis_%1").arg(a.tag));
        slider->setRange(0, SliderSteps);
        auto *spin = new QDoubleSpinBox(PanelAxes);
        spin->setObjectName(QStringLiteral("SpinAxis_%1").arg(a.tag));
        spin->setDecimals(2);
        // The range comes before the value: a new spin box ends at 99.99 and would cut a default
        // of 400 down to that. The decimals come first of all, since the range is rounded to them.
        spin->setRange(a.minimum, a.maximum);
        spin->setValue(a.defaultValue);
        spin->setAccessibleName(Tr(QStringLiteral("%1 axis")).arg(a.name));
        const float span = a.maximum - a.minimum;
        // On an axis from 100 to 900 a default of 400 gives 300 / 800 * 1000 = step 375. An axis
        // without extent would divide by zero, so it gets step 0 and a disabled slider.
        slider->setValue(span > 0 ? qRound((a.defaultValue - a.minimum) / span * SliderSteps) : 0);
        slider->setEnabled(span > 0);
        // Each axis takes two rows of the grid: the label across both columns, and below it the
        // slider and the spin box.
        grid->addWidget(label, 2 * i, 0, 1, 2);
        grid->addWidget(slider, 2 * i + 1, 0);
        grid->addWidget(spin, 2 * i + 1, 1);
        SliderAxes.append(slider);
        SpinAxes.append(spin);
        // Turns the step back into an axis value: 375 on an axis from 100 to 900 gives 100 + 800 *
        // 375 / 1000 = 400. The index stays right because these sliders are deleted when the axes
        // are replaced.
        connect(slider, &QSlider::valueChanged, this, [this, i, span](int step) {
            if (filling_)
                return;
            AxisMoved(i, axes_[i].minimum + span * float(step) / SliderSteps);
        });
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            if (!filling_)
                AxisMoved(i, float(v));
        });
    }
    // With no font at all the note stays hidden too, as it speaks of "this font".
    LabelNoAxes->setVisible(face_ && axes_.isEmpty());
    QSignalBlocker block(ListInstances);
    ListInstances->clear();
    // The rows keep the order of NamedInstances(), since InstanceChosen uses the row as an index
    // into it.
    if (face_)
        for (const TNamedInstance &n : face_->NamedInstances())
            ListInstances->addItem(n.name);
    ListInstances->setVisible(ListInstances->count() > 0);
}

// Brings slider and spin box to the same value, whichever of them was moved, then stores it and
// reshapes once.
void TFormInspector::AxisMoved(int axis, float value)
{
    if (axis < 0 || axis >= axes_.size())
        return;
    const TFontAxis &a = axes_[axis];
    value = std::clamp(value, a.minimum, a.maximum);
    // Without this the two controls would answer each other. Typing 401 on an axis from 100 to 900
    // puts the slider at step 376, which means 400.8, and that would come back and replace what
    // was typed.
    filling_ = true;
    const float span = a.maximum - a.minimum;
    SliderAxes[axis]->setValue(span > 0 ? qRound((value - a.minimum) / span * SliderSteps) : 0);
    SpinAxes[axis]->setValue(value);
    filling_ = false;
    settings_.variations[a.tag] = value;
    Reshape();
}

void TFormInspector::InstanceChosen(int row)
{
    // The row is -1 when no instance is current.
    if (!face_ || row < 0)
        return;
    const QList<TNamedInstance> instances = face_->NamedInstances();
    if (row >= instances.size())
        return;
    const QList<float> &coords = instances[row].coordinates;
    filling_ = true;
    // Coordinates are matched to axes by position; if there are fewer of them, the remaining axes
    // keep their values. With filling_ set the controls do not call AxisMoved, so the text is
    // reshaped once at the end and not for each axis.
    for (int i = 0; i < axes_.size() && i < coords.size(); ++i) {
        const TFontAxis &a = axes_[i];
        const float value = std::clamp(coords[i], a.minimum, a.maximum);
        const float span = a.maximum - a.minimum;
        SliderAxes[i]->setValue(span > 0 ? qRound((value - a.minimum) / span * SliderSteps) : 0);
        SpinAxes[i]->setValue(value);
        settings_.variations[a.tag] = value;
    }
    filling_ = false;
    Reshape();
}

void TFormInspector::FeatureToggled(QListWidgetItem *item)
{
    if (filling_ || !item)
        return;
    const QString tag = item->data(Qt::UserRole).toString();
    if (tag.isEmpty())
        return;
    const bool on = item->checkState() == Qt::Checked;
    // Only departures from the default are stored. Checking a feature back to its default removes
    // the entry, so the text is shaped as if it had never been touched.
    if (on == item->data(Qt::UserRole + 1).toBool())
        settings_.features.remove(tag);
    else
        settings_.features[tag] = on;
    Reshape();
}

void TFormInspector::LanguageChosen(int index)
{
    // Row 0, or -1 for none, gives an empty system, the automatic choice. Row 3 gives systems_[2].
    settings_.system = index >= 1 && index <= systems_.size() ? systems_[index - 1] : TLanguageSystem{};
    // The features of the system chosen; the user's choices stay.
    FillFeatureList();
    Reshape();
}

void TFormInspector::SampleEdited()
{
    settings_.text = EditSample->toPlainText();
    Reshape();
}

// The new value is not needed here, as Reshape reads the spin box itself.
void TFormInspector::SizeChanged(int)
{
    Reshape();
}

// The last step of each change in the tester: works out the pixel sizes and hands the settings to
// both views.
void TFormInspector::Reshape()
{
    const qreal dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // Points to pixels at the screen's resolution: 36 points at 96 dpi are 36 * 96 / 72 = 48
    // pixels. The waterfall's sizes are converted in the same way.
    settings_.pixelSize = SpinSize->value() * dpi / 72;
    ViewSample->SetSettings(settings_);
    QList<qreal> sizes;
    for (int points : WaterfallSizes())
        sizes.append(points * dpi / 72);
    ViewWaterfall->SetWaterfall(sizes);
    ViewWaterfall->SetSettings(settings_);
}

void TFormInspector::FillTab(int index)
{
    // Fills a tab at most once per font. The range check also covers -1, for no tab, and the time
    // before the first ShowFontFile, when tabFilled_ is still empty.
    if (index < 0 || index >= tabFilled_.size() || tabFilled_[index])
        return;
    tabFilled_[index] = true;
    switch (index) {
    case TabGlyphs:
        ShowGlyphs();
        break;
    case TabLanguages:
        ShowLanguages();
        break;
    case TabFacts:
        ShowFacts();
        break;
    default:
        break;
    }
}

void TFormInspector::ShowGlyphs()
{
    GridGlyphs->SetFace(face_);
    // The grid drops its selection without a signal, so the details of the last font's glyph are
    // cleared here.
    ViewGlyph->SetGlyph(nullptr, 0);
    LabelGlyph->clear();
    if (!face_) {
        LabelGlyphCounts->clear();
        return;
    }
    LabelGlyphCounts->setText(Tr(QStringLiteral("%1 glyphs, %2 characters mapped, %3 glyphs no character maps to"))
                                  .arg(face_->GlyphCount())
                                  .arg(face_->Characters().size())
                                  .arg(face_->UnmappedGlyphCount()));
}

bool TFormInspector::FindGlyph(const QString &query)
{
    // A search can come before the tab was ever opened for this font; the grid would then still
    // hold the last face or none.
    FillTab(TabGlyphs);
    const QString q = query.trimmed();
    char32_t code = 0;
    bool ok = false;
    // "U+0151" is read as hex 0151. A bare "U+" is too short for this and fails as a number
    // further down.
    if (q.size() > 2 && q.startsWith(QLatin1String("U+"), Qt::CaseInsensitive)) {
        code = char32_t(q.mid(2).toUInt(&ok, 16));
    } else if (!q.isEmpty()) {
        const QList<uint> ucs = q.toUcs4();
        // A single character stands for itself, even if it is a hex digit: "a" finds U+0061, not
        // U+000A. Longer input such as "1F600" is read as hex. A lone space is trimmed away, so it
        // has to be given as U+0020.
        if (ucs.size() == 1) {
            code = ucs[0];
            ok = true;
        } else {
            code = char32_t(q.toUInt(&ok, 16));
        }
    }
    // 0x10FFFF is the last Unicode code point; larger numbers parse well but name no character.
    if (!ok || !face_ || code > 0x10FFFF) {
        LabelGlyph->setText(Tr(QStringLiteral("Type a character or a code point such as U+0151.")));
        return false;
    }
    // On success Select has already emitted SelectionChanged, so ShowGlyphDetail has filled the
    // details by the time it returns. On failure the grid keeps its earlier selection while the
    // detail view goes blank.
    if (!GridGlyphs->Select(code)) {
        LabelGlyph->setText(Tr(QStringLiteral("%1 is not in this font.")).arg(CodePointText(code)));
        ViewGlyph->SetGlyph(nullptr, 0);
        return false;
    }
    return true;
}

void TFormInspector::ShowGlyphDetail(char32_t code)
{
    if (!face_)
        return;
    const quint32 glyph = face_->GlyphOf(code);
    ViewGlyph->SetGlyph(face_, glyph);
    const TGlyphBox box = face_->GlyphBox(glyph);
    const TUnicodeBlock *block = UnicodeBlockOf(code);
    QString text = Tr(QStringLiteral("%1 %2\nglyph %3\nadvance %4\n")).arg(CodePointText(code), CharText(code)).arg(glyph).arg(box.advance);
    // The bounds are in font units like the advance. A box that is not known is reported as such,
    // because its numbers would mean nothing.
    text += box.known ? Tr(QStringLiteral("bounds %1, %2 to %3, %4")).arg(box.xMin).arg(box.yMin).arg(box.xMax).arg(box.yMax)
                      : Tr(QStringLiteral("bounds unknown"));
    if (block)
        text += QStringLiteral("\n%1").arg(QString::fromLatin1(block->Name));
    LabelGlyph->setText(text);
}

void TFormInspector::ShowLanguages()
{
    ListLanguages->clear();
    if (!face_) {
        LabelLanguages->clear();
        return;
    }
    const QList<TLanguageCoverage> list = LanguageCoverage(FontconfigOrthographies(), face_->Characters());
    int covered = 0, near = 0;
    for (const TLanguageCoverage &c : list) {
        ListLanguages->addItem(c.Text());
        // Each comparison adds 0 or 1. Languages with any other verdict appear only in the list
        // and in its total.
        covered += c.verdict == TLanguageVerdict::Covered;
        near += c.verdict == TLanguageVerdict::NearMiss;
    }
    LabelLanguages->setText(Tr(QStringLiteral("%1 of %2 languages covered, %3 near misses.")).arg(covered).arg(list.size()).arg(near));
}

void TFormInspector::ShowFacts()
{
    TextFacts->clear();
    if (!face_)
        return;
    QStringList lines;
    // These lines are read from the file again, by path and face index; the metrics below come
    // from the face already loaded.
    for (const TFactLine &l : FontFactLines(ReadFontFacts(file_, faceIndex_)))
        lines << QStringLiteral("%1: %2").arg(l.label, l.value);
    const TVerticalMetrics &m = face_->Metrics();
    const QString unknown = Tr(QStringLiteral("unknown"));
    // Values whose table was not read show as "unknown", so they are not mistaken for real zeros.
    auto three = [&](bool known, int a, int b, int c) {
        return known ? QStringLiteral("%1, %2, %3").arg(a).arg(b).arg(c) : unknown;
    };
    lines << QString() << Tr(QStringLiteral("Vertical metrics (font units)"));
    lines << Tr(QStringLiteral("Units per em: %1")).arg(m.unitsPerEm);
    lines << Tr(QStringLiteral("Ascender, descender, line gap (hhea): %1"))
                 .arg(three(m.hheaKnown, m.hheaAscender, m.hheaDescender, m.hheaLineGap));
    lines << Tr(QStringLiteral("Ascender, descender, line gap (typo): %1"))
                 .arg(three(m.os2Known, m.typoAscender, m.typoDescender, m.typoLineGap));
    lines << Tr(QStringLiteral("Ascent, descent (win): %1"))
                 .arg(m.os2Known ? QStringLiteral("%1, %2").arg(m.winAscent).arg(m.winDescent) : unknown);
    lines << Tr(QStringLiteral("x-height: %1")).arg(m.xHeightKnown ? QString::number(m.xHeight) : unknown);
    lines << Tr(QStringLiteral("Cap height: %1")).arg(m.xHeightKnown ? QString::number(m.capHeight) : unknown);
    lines << Tr(QStringLiteral("Glyph bounds (head): %1"))
                 .arg(m.boundsKnown ? Tr(QStringLiteral("%1 to %2")).arg(m.yMin).arg(m.yMax) : unknown);
    // The answer compares the win values with the glyph bounds, so it stays "unknown" unless both
    // are there; a plain "no" would claim too much.
    QString risk = unknown;
    if (m.os2Known && m.boundsKnown)
        risk = m.ClippingRisk() ? Tr(QStringLiteral("yes: glyphs reach beyond the win ascent or descent"))
                                : Tr(QStringLiteral("no"));
    lines << Tr(QStringLiteral("Clipping risk: %1")).arg(risk);
    TextFacts->setPlainText(lines.join(QLatin1Char('\n')));
}
