// The compare window.
#include "compare/comparewindow.h"

#include "compare/comparesheet.h"
#include "compare/shapedblockdrawer.h"
#include "fontres/fontdifferences.h"
#include "platform/printing/printer.h"
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/system/translation.h"
#include "report/report.h"
#include "textengine/textsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

// Keeps a list of fonts and shows them with one text, one size and one set of shaping choices. A
// change of fonts, text or size goes through refresh, which rebuilds the list, the buttons and,
// when the fonts offer something else, the shaping controls. A change in a shaping control takes
// the shorter path through shapingChanged. Both end in SetContent, which measures the blocks and
// asks for a repaint, so the drawer must have its choices before that call. While filling_ is set,
// signals from the shaping controls are ignored. Printing and the difference table read the same
// font list.
TCompareView::TCompareView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("View"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
}

// Keeps the pointer to the list, not a copy, so the list must outlive the view's use of it and a
// later paint sees its current state. After a change to the fonts this has to be called again,
// because the sizes are worked out only here.
void TCompareView::SetContent(const QList<TCompareFont> *fonts, const QString &text, int points, bool overlay)
{
    fonts_ = fonts;
    text_ = text;
    points_ = points;
    overlay_ = overlay;
    if (!drawer_ || !fonts_) {
        update();
        return;
    }
    // The height the blocks take, measured as they are drawn.
    QPixmap probe(1, 1);
    // The painter on a one-pixel pixmap exists only for measuring. It gets the view's font, as in
    // paintEvent, because the height of the label line depends on the painter's font.
    QPainter painter(&probe);
    painter.setFont(font());
    int height = 0, width = 0;
    for (const TCompareFont &f : *fonts_) {
        height += drawer_->BlockHeight(painter, f, text_, points_);
        if (drawer_->Problem(f).isEmpty())
            width = std::max(width, drawer_->TextWidth(painter, f, text_, points_));
    }
    height_ = height + 40;
    setMinimumHeight(height_);
    // A text wider than the window scrolls sideways instead of being cut.
    setMinimumWidth(width + 24);
    updateGeometry();
    update();
}

// Does not measure again: the sizes stay those of the former drawer until the next SetContent. The
// labels gathered while painting with the former drawer are dropped.
void TCompareView::SetDrawer(const TFontBlockDrawer *drawer)
{
    drawer_ = drawer;
    labels_.clear();
    update();
}

QSize TCompareView::sizeHint() const
{
    return {600, std::max(height_, 200)};
}

void TCompareView::paintEvent(QPaintEvent *)
{
    if (!fonts_ || !drawer_)
        return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Qt::black);
    DrawCompareBlocks(painter, *drawer_, *fonts_, text_, points_, rect().adjusted(8, 4, -8, -4), overlay_, &labels_);
}

// Creates the drawer before the body runs, since the view is handed its address there. The signals
// are connected after all fixed controls exist and have their first values, so no handler meets a
// null control. The closing refresh fills the lists and sets the buttons for an empty font list.
TFormCompare::TFormCompare(QWidget *parent)
    : QWidget(parent, Qt::Window), drawer_(std::make_unique<TShapedBlockDrawer>())
{
    setObjectName(QStringLiteral("FormCompare"));
    setWindowTitle(Tr(QStringLiteral("Compare fonts")));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(Tr(QStringLiteral("Text:"))));
    EditText = new QLineEdit(Tr(QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789")));
    EditText->setObjectName(QStringLiteral("EditText"));
    EditText->setAccessibleName(Tr(QStringLiteral("Compared text")));
    top->addWidget(EditText, 1);
    top->addWidget(new QLabel(Tr(QStringLiteral("Size:"))));
    SpinSize = new QSpinBox;
    SpinSize->setObjectName(QStringLiteral("SpinSize"));
    SpinSize->setRange(7, 96);
    SpinSize->setValue(24);
    SpinSize->setAccessibleName(Tr(QStringLiteral("Size in points")));
    top->addWidget(SpinSize);
    CheckOverlay = new QCheckBox(Tr(QStringLiteral("Overlay two")));
    CheckOverlay->setObjectName(QStringLiteral("CheckOverlay"));
    CheckOverlay->setAccessibleName(Tr(QStringLiteral("Overlay two")));
    CheckOverlay->setAccessibleDescription(Tr(QStringLiteral("Draws two fonts on one baseline in two colours")));
    top->addWidget(CheckOverlay);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    ListFonts = new QListWidget;
    ListFonts->setObjectName(QStringLiteral("ListFonts"));
    ListFonts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListFonts->setMaximumHeight(130);
    ListFonts->setAccessibleName(Tr(QStringLiteral("Compared fonts")));
    middle->addWidget(ListFonts, 1);
    auto *buttons = new QVBoxLayout;
    const auto button = [&](const char *name, const QString &caption, const QString &accessible) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible);
        buttons->addWidget(b);
        return b;
    };
    ButtonUp = button("ButtonUp", Tr(QStringLiteral("Up")), Tr(QStringLiteral("Move font up")));
    ButtonDown = button("ButtonDown", Tr(QStringLiteral("Down")), Tr(QStringLiteral("Move font down")));
    ButtonRemove = button("ButtonRemove", Tr(QStringLiteral("Remove")), Tr(QStringLiteral("Remove font")));
    ButtonDifferences = button("ButtonDifferences", Tr(QStringLiteral("Differences...")), Tr(QStringLiteral("Differences")));
    ButtonPrint = button("ButtonPrint", Tr(QStringLiteral("Print...")), Tr(QStringLiteral("Print")));
    buttons->addStretch();
    middle->addLayout(buttons);
    layout->addLayout(middle);

    // What all fonts are shaped with.
    auto *shaping = new QHBoxLayout;
    ListFeatures = new QListWidget;
    ListFeatures->setObjectName(QStringLiteral("ListFeatures"));
    ListFeatures->setMaximumHeight(110);
    ListFeatures->setAccessibleName(Tr(QStringLiteral("Features")));
    ListFeatures->setAccessibleDescription(
        Tr(QStringLiteral("Ticked: on for every font that has it; unticked: off; partly ticked: each font's own choice")));
    ListFeatures->setToolTip(ListFeatures->accessibleDescription());
    shaping->addWidget(ListFeatures, 1);
    auto *form = new QFormLayout;
    ComboInstance = new QComboBox;
    ComboInstance->setObjectName(QStringLiteral("ComboInstance"));
    ComboInstance->setAccessibleName(Tr(QStringLiteral("Instance")));
    ComboInstance->setAccessibleDescription(Tr(QStringLiteral("Applies to every font that has an instance of this name")));
    form->addRow(Tr(QStringLiteral("Instance:")), ComboInstance);
    ComboLanguage = new QComboBox;
    ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    ComboLanguage->setAccessibleName(Tr(QStringLiteral("Language")));
    ComboLanguage->setAccessibleDescription(Tr(QStringLiteral("Applies to every font that has this language system")));
    form->addRow(Tr(QStringLiteral("Language:")), ComboLanguage);
    panelAxes_ = new QWidget;
    panelAxes_->setObjectName(QStringLiteral("PanelAxes"));
    // The layout installs itself on the panel. fillShapingControls casts the panel's layout back
    // to QFormLayout without a check, so its type must not change here alone.
    new QFormLayout(panelAxes_);
    panelAxes_->layout()->setContentsMargins(0, 0, 0, 0);
    form->addRow(panelAxes_);
    shaping->addLayout(form, 1);
    layout->addLayout(shaping);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollView"));
    scroll->setAccessibleName(Tr(QStringLiteral("Compared fonts drawn")));
    View = new TCompareView;
    View->setAccessibleName(Tr(QStringLiteral("Compared fonts drawn")));
    View->SetDrawer(drawer_.get());
    scroll->setWidget(View);
    // The view grows with the scroll area, and the minimum sizes set in SetContent make the scroll
    // bars appear when the content is larger.
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    connect(ButtonUp, &QPushButton::clicked, this, &TFormCompare::ButtonUpClick);
    connect(ButtonDown, &QPushButton::clicked, this, &TFormCompare::ButtonDownClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFormCompare::ButtonRemoveClick);
    connect(ButtonDifferences, &QPushButton::clicked, this, &TFormCompare::ButtonDifferencesClick);
    connect(ButtonPrint, &QPushButton::clicked, this, &TFormCompare::ButtonPrintClick);
    connect(EditText, &QLineEdit::textChanged, this, &TFormCompare::refresh);
    connect(SpinSize, &QSpinBox::valueChanged, this, &TFormCompare::refresh);
    connect(CheckOverlay, &QCheckBox::toggled, this, &TFormCompare::refresh);
    connect(ListFeatures, &QListWidget::itemChanged, this, &TFormCompare::shapingChanged);
    connect(ComboInstance, &QComboBox::currentIndexChanged, this, [this] {
        // An instance sets every axis: the values set by hand give way.
        if (filling_)
            return;
        // Each spin box set back would otherwise call shapingChanged. With the flag on, those
        // calls return at once and the single call below hands over the finished state.
        filling_ = true;
        for (QDoubleSpinBox *spin : SpinAxes)
            spin->setValue(spin->minimum());
        filling_ = false;
        shapingChanged();
    });
    connect(ComboLanguage, &QComboBox::currentIndexChanged, this, &TFormCompare::shapingChanged);
    connect(ListFonts, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = ListFonts->currentRow();
        ButtonUp->setEnabled(row > 0);
        ButtonDown->setEnabled(row >= 0 && row + 1 < ListFonts->count());
        ButtonRemove->setEnabled(!ListFonts->selectedItems().isEmpty());
    });
    resize(720, 520);
    refresh();
}

// Defined here because the header only declares TShapedBlockDrawer, and the unique_ptr needs the
// complete type to delete it.
TFormCompare::~TFormCompare() = default;

// Checks for a full list first, so a full window gives that message even for a font already in it.
// The new font is read at the old count, which relies on the list adding at its end: with one font
// present it is index 1 and the message counts 2.
QString TFormCompare::AddFile(const QString &file, int face)
{
    const int before = fonts_.Count();
    if (fonts_.Full())
        return Tr(QStringLiteral("The compare window is full (%1 fonts).")).arg(TCompareList::MaxFonts);
    if (!fonts_.AddFile(file, face))
        return Tr(QStringLiteral("%1 is compared already.")).arg(file);
    refresh();
    const TCompareFont &f = fonts_.Fonts().at(before);
    return Tr(QStringLiteral("%1 added to compare (%2 of %3)."))
        .arg(f.Name().isEmpty() ? file : f.Name())
        .arg(fonts_.Count())
        .arg(TCompareList::MaxFonts);
}

QString TFormCompare::AddInstalledFamily(const QString &family)
{
    if (fonts_.Full())
        return Tr(QStringLiteral("The compare window is full (%1 fonts).")).arg(TCompareList::MaxFonts);
    if (!fonts_.AddInstalledFamily(family))
        return Tr(QStringLiteral("%1 is compared already.")).arg(family);
    refresh();
    return Tr(QStringLiteral("%1 added to compare (%2 of %3).")).arg(family).arg(fonts_.Count()).arg(TCompareList::MaxFonts);
}

// Reads the choices from the controls alone, and puts in only what was really chosen. A partly
// ticked feature or an axis at its minimum gets no entry, which leaves that matter to the font or
// the instance.
TCompareShaping TFormCompare::Shaping() const
{
    TCompareShaping shaping;
    for (int i = 0; i < ListFeatures->count(); ++i) {
        const QListWidgetItem *item = ListFeatures->item(i);
        // The line shown when there are no features carries no tag and is skipped here.
        if (!item->data(Qt::UserRole).toString().isEmpty() && item->checkState() != Qt::PartiallyChecked)
            shaping.features.insert(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    }
    shaping.instance = ComboInstance->currentData().toString();
    for (const QDoubleSpinBox *spin : SpinAxes)
        if (spin->value() > spin->minimum())
            shaping.axes.insert(spin->property("tag").toString(), float(spin->value()));
    // The first entry holds an empty list, so the system keeps its default value; the other
    // entries hold script and language.
    const QStringList system = ComboLanguage->currentData().toStringList();
    if (system.size() == 2)
        shaping.system = {system[0], system[1]};
    return shaping;
}

void TFormCompare::shapingChanged()
{
    if (filling_)
        return;
    // The drawer comes first, because SetContent measures with the shaping it holds at that
    // moment.
    drawer_->SetShaping(Shaping());
    View->SetContent(&fonts_.Fonts(), EditText->text(), SpinSize->value(),
                     CheckOverlay->isChecked() && fonts_.Count() == 2);
}

// Rebuilds the controls only if the faces and then their combined offer have changed, so typing a
// text does not disturb them. Choices are carried over by tag, name or language system, and what
// is no longer offered falls back to its default.
void TFormCompare::fillShapingControls()
{
    // Read again only when the fonts change, not for a text or size.
    QList<std::shared_ptr<const TTextFace>> faces;
    for (const TCompareFont &f : fonts_.Fonts())
        if (drawer_->Problem(f).isEmpty())
            faces << drawer_->Face(f);
    // The faces are compared by pointer, which works because the drawer keeps one face for each
    // file and index. The count test lets the first call through: with no fonts both lists are
    // empty, yet the controls still need their default entries.
    if (faces == offerFaces_ && ComboInstance->count() > 0)
        return;
    offerFaces_ = faces;
    TShapingOffer offer = OfferOf(faces);
    if (offer == offer_ && ComboInstance->count() > 0)
        return;
    offer_ = std::move(offer);
    // Must be read before anything is cleared, since the old choices exist only in the controls.
    const TCompareShaping was = Shaping();
    filling_ = true;

    ListFeatures->clear();
    for (const TFontFeature &f : offer_.features) {
        auto *item = new QListWidgetItem(f.name.isEmpty() ? f.tag : QStringLiteral("%1  %2").arg(f.tag, f.name),
                                         ListFeatures);
        item->setData(Qt::UserRole, f.tag);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
        const auto it = was.features.constFind(f.tag);
        // A tag stored as false comes back unticked, one stored as true ticked, and one without an
        // entry partly ticked.
        item->setCheckState(it == was.features.cend() ? Qt::PartiallyChecked : *it ? Qt::Checked : Qt::Unchecked);
    }
    if (offer_.features.isEmpty()) {
        auto *item = new QListWidgetItem(Tr(QStringLiteral("No font here has OpenType features")), ListFeatures);
        item->setFlags(Qt::NoItemFlags);
    }

    ComboInstance->clear();
    ComboInstance->addItem(Tr(QStringLiteral("Default")), QString());
    for (const QString &name : offer_.instances)
        ComboInstance->addItem(name, name);
    // findData gives -1 for an instance that is gone, and the maximum turns that into 0, the
    // default entry.
    ComboInstance->setCurrentIndex(std::max(0, ComboInstance->findData(was.instance)));
    ComboInstance->setEnabled(!offer_.instances.isEmpty());

    auto *axesForm = static_cast<QFormLayout *>(panelAxes_->layout());
    // removeRow also deletes the spin boxes, so the pointers in SpinAxes are dead until the list
    // is cleared below. Nothing may call Shaping in between.
    while (axesForm->rowCount() > 0)
        axesForm->removeRow(0);
    SpinAxes.clear();
    for (const TOfferedAxis &a : offer_.axes) {
        auto *spin = new QDoubleSpinBox(panelAxes_);
        spin->setObjectName(QStringLiteral("SpinAxis_%1").arg(a.tag));
        spin->setProperty("tag", a.tag);
        spin->setDecimals(2);
        // One step below the axis: no value of its own, the instance's.
        const double step = std::max(0.01, double(a.maximum - a.minimum) / 100);
        spin->setSingleStep(step);
        spin->setRange(a.minimum - step, a.maximum);
        spin->setSpecialValueText(Tr(QStringLiteral("as the instance")));
        const auto it = was.axes.constFind(a.tag);
        // The range has to be set before this, because setValue clamps to it: an old value of 950
        // on an axis ending at 900 becomes 900.
        spin->setValue(it == was.axes.cend() ? spin->minimum() : double(*it));
        spin->setAccessibleName(Tr(QStringLiteral("%1 axis")).arg(a.name));
        spin->setAccessibleDescription(Tr(QStringLiteral("Applies to every font that has this axis")));
        axesForm->addRow(QStringLiteral("%1 %2:").arg(a.tag, a.name), spin);
        connect(spin, &QDoubleSpinBox::valueChanged, this, &TFormCompare::shapingChanged);
        SpinAxes.append(spin);
    }

    ComboLanguage->clear();
    ComboLanguage->addItem(LanguageSystemName({}), QStringList());
    for (const TLanguageSystem &system : offer_.systems)
        ComboLanguage->addItem(LanguageSystemName(system), QStringList{system.script, system.language});
    // An empty script selects the first entry without a search, and a system no longer offered
    // ends there too.
    ComboLanguage->setCurrentIndex(
        std::max(0, was.system.script.isEmpty() ? 0
                                                : ComboLanguage->findData(QStringList{was.system.script, was.system.language})));
    ComboLanguage->setEnabled(!offer_.systems.isEmpty());
    filling_ = false;
    // The signals were ignored while filling, so the drawer gets the resulting choices here. No
    // repaint is asked for, as refresh calls SetContent next.
    drawer_->SetShaping(Shaping());
}

void TFormCompare::refresh()
{
    // Clearing the list loses the current row, so it is noted first and set again if it still
    // exists. After the last of three fonts is removed, row 2 is out of range and no row is
    // picked.
    const int row = ListFonts->currentRow();
    ListFonts->clear();
    for (const TCompareFont &f : fonts_.Fonts()) {
        auto *item = new QListWidgetItem(f.Broken() ? f.Label() + Tr(QStringLiteral(" (cannot be shown)")) : f.Label(),
                                         ListFonts);
        item->setToolTip(f.Broken() ? f.error : f.Label());
    }
    if (row >= 0 && row < ListFonts->count())
        ListFonts->setCurrentRow(row);
    const int n = fonts_.Count();
    CheckOverlay->setEnabled(n == 2);
    ButtonDifferences->setEnabled(n >= 2);
    ButtonPrint->setEnabled(n >= 1);
    ButtonUp->setEnabled(ListFonts->currentRow() > 0);
    ButtonDown->setEnabled(ListFonts->currentRow() >= 0 && ListFonts->currentRow() + 1 < n);
    ButtonRemove->setEnabled(ListFonts->currentRow() >= 0);
    fillShapingControls();
    // The overlay box can stay ticked while it is disabled, so the count is tested again before
    // two fonts are overlaid.
    View->SetContent(&fonts_.Fonts(), EditText->text(), SpinSize->value(), CheckOverlay->isChecked() && n == 2);
}

void TFormCompare::ButtonUpClick()
{
    const int row = ListFonts->currentRow();
    if (fonts_.Move(row, row - 1)) {
        // The new row is picked before refresh, because refresh restores the current row and sets
        // the buttons from it.
        ListFonts->setCurrentRow(row - 1);
        refresh();
        ListFonts->setCurrentRow(row - 1);
    }
}

void TFormCompare::ButtonDownClick()
{
    const int row = ListFonts->currentRow();
    if (fonts_.Move(row, row + 1)) {
        refresh();
        // refresh has restored the old row number, which now belongs to the other font, so the
        // pick is moved along with the font.
        ListFonts->setCurrentRow(row + 1);
    }
}

void TFormCompare::ButtonRemoveClick()
{
    QList<int> rows;
    for (const QListWidgetItem *item : ListFonts->selectedItems())
        rows << ListFonts->row(item);
    if (rows.isEmpty() && ListFonts->currentRow() >= 0)
        rows << ListFonts->currentRow();
    // Rows are removed from the highest down, so the remaining numbers stay right. With rows 1 and
    // 3, removing 1 first would make 3 mean the font that was at 4.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows)
        fonts_.Remove(row);
    refresh();
}

std::pair<int, int> TFormCompare::DifferencePair() const
{
    QList<int> rows;
    for (const QListWidgetItem *item : ListFonts->selectedItems())
        rows << ListFonts->row(item);
    // Items may come in the order they were picked; sorting puts the upper font in the first
    // column. Any number of picked rows other than two leads to the first two fonts.
    std::sort(rows.begin(), rows.end());
    if (rows.size() == 2)
        return {rows[0], rows[1]};
    if (fonts_.Count() >= 2)
        return {0, 1};
    return {-1, -1};
}

void FillDifferenceTable(QTableWidget *table, const TCompareFont &first, const TCompareFont &second)
{
    const TFontComparison c = CompareFonts(ReadFontFacts(first.file, first.face), ReadFontFacts(second.file, second.face));
    // clear also removes the headers but keeps the table's size, so the counts are set next and
    // the labels only after the columns exist.
    table->clear();
    table->setColumnCount(3);
    table->setRowCount(int(c.rows.size()));
    table->setHorizontalHeaderLabels({QString(), first.Name(), second.Name()});
    for (int i = 0; i < c.rows.size(); ++i) {
        const TFontDifference &d = c.rows[i];
        const QString cells[] = {d.what, d.first, d.second};
        for (int col = 0; col < 3; ++col) {
            auto *item = new QTableWidgetItem(cells[col]);
            // Without the editable flag the cells can be selected but not changed.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setToolTip(cells[col]);
            if (d.differs) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            table->setItem(i, col, item);
        }
    }
    table->resizeColumnsToContents();
}

void TFormCompare::ButtonDifferencesClick()
{
    const auto [a, b] = DifferencePair();
    if (a < 0)
        return;
    // The dialog lives on the stack and owns the layout, table and button box, so all go when this
    // method returns; exec holds it here until the dialog is closed.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FormDifferences"));
    dialog.setWindowTitle(Tr(QStringLiteral("Differences")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new QTableWidget;
    table->setObjectName(QStringLiteral("TableDifferences"));
    FillDifferenceTable(table, fonts_.Fonts().at(a), fonts_.Fonts().at(b));
    layout->addWidget(table);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    dialog.resize(760, 480);
    dialog.exec();
}

void TFormCompare::ButtonPrintClick()
{
    TQvReport *report = reportSource_ ? reportSource_() : nullptr;
    if (!report || fonts_.Count() == 0)
        return;
    TQvReport &r = *report;
    r.SetHeader(QString());
    r.SetFooter(QString());
    // The function passed in refers to this window and the report, so it must not be kept beyond
    // this call. It reads the text and size when it runs.
    PrintThroughPreview(
        r,
        [&] {
            PrintCompareSheet(r, fonts_.Fonts(), *drawer_, EditText->text(), SpinSize->value());
            const auto [a, b] = DifferencePair();
            // With three or more fonts DifferencePair still names a pair, but the table is printed
            // only when the sheet holds exactly two.
            if (a >= 0 && fonts_.Count() == 2)
                PrintDifferenceTable(r, fonts_.Fonts().at(a), fonts_.Fonts().at(b));
        },
        Tr(QStringLiteral("Compare fonts")));
}
