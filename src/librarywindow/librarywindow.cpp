/*
 * Shows a searchable window over a font index and keeps that index current while the window is
 * open. The search field is the one source of the query: filter controls rewrite its text,
 * SearchNow parses it, sets the controls to match and passes the rows found to ShowResults, which
 * sorts them into the list model. Updates run beside this: timers, folder watches and folder
 * changes start the updater, whose stored ids are gathered and applied to the library in bursts,
 * and a change there searches again. Nearly every step depends on opened_, which is set once the
 * library could be opened. Searches that need a thread are cancelled by flag and told apart by a
 * serial number.
 */
#include "librarywindow/librarywindow.h"

#include "library/languagecoverage.h"
#include "librarywindow/facelist.h"
#include "librarywindow/libraryupdater.h"
#include "librarywindow/queryterms.h"
#include "platform/fonts/orthographies.h"
#include "platform/system/shell.h"
#include "platform/system/translation.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QShowEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One has a text of its own; every other count, 0 included, takes the plural, with digits grouped
// the way the user's locale does it.
QString CountText(qsizetype n)
{
    return n == 1 ? Tr(QStringLiteral("1 face")) : Tr(QStringLiteral("%1 faces")).arg(QLocale().toString(qlonglong(n)));
}

// Rounds to whole seconds below a minute and to whole minutes from there on: 0.2 gives "about 1 s
// left" through the lower bound of 1, and 90 gives int(1.5 + 0.5), "about 2 min left".
QString TimeLeftText(double seconds)
{
    // A negative time means there is no estimate; UpdateProgress leaves the empty text out.
    if (seconds < 0)
        return {};
    if (seconds < 60)
        return Tr(QStringLiteral("about %1 s left")).arg(std::max(1, int(seconds + 0.5)));
    return Tr(QStringLiteral("about %1 min left")).arg(int(seconds / 60 + 0.5));
}

// A filter's value as the query language takes it: quoted when it holds a
// blank or a quote.
QString ValueText(const QString &value)
{
    // A value without blank or quote goes out unchanged, backslashes included, since escapes are
    // written only inside quotes.
    if (!value.contains(QLatin1Char(' ')) && !value.contains(QLatin1Char('"')))
        return value;
    QString escaped = value;
    // Backslashes are doubled first; the other way round, the ones put before the quotes would be
    // doubled as well. The value a "b becomes "a \"b" with its outer quotes.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Returns a pointer into query.terms, so the query must outlive its use. Negated terms are passed
// over because the controls that show these values have no way to show "not".
const TQueryTerm *FirstTerm(const TQuery &query, TQueryTerm::Kind kind)
{
    for (const TQueryTerm &t : query.terms)
        if (t.kind == kind && !t.negated)
            return &t;
    return nullptr;
}

} // namespace

// The order matters: the list view and its delegate take model_ in CreateControls, and OpenLibrary
// at the end already fills the controls and runs a first search. Qt::Window makes this a window of
// its own even when it has a parent.
TFormLibrary::TFormLibrary(const TLibraryPaths &paths, QWidget *parent)
    : QWidget(parent, Qt::Window), paths_(paths), library_(std::make_unique<TLibrary>(paths))
{
    setObjectName(QStringLiteral("FormLibrary"));
    setWindowTitle(Tr(QStringLiteral("Font library")));
    resize(1000, 700);
    updater_ = new TLibraryUpdater(paths, this);
    model_ = new TFaceListModel(this);
    CreateControls();

    // Restarted by each change of the search field, so the search runs once the typing has paused
    // for SearchDelay.
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(SearchDelay);
    connect(searchTimer_, &QTimer::timeout, this, &TFormLibrary::SearchNow);
    // Restarted by each folder notice, so a burst such as copying many files in leads to one
    // update, ChangeDelay after the last notice.
    changeTimer_ = new QTimer(this);
    changeTimer_->setSingleShot(true);
    changeTimer_->setInterval(ChangeDelay);
    connect(changeTimer_, &QTimer::timeout, this, &TFormLibrary::UpdateIndex);
    // Only set up here: showEvent starts it and closeEvent stops it, so a closed window does no
    // periodic work.
    periodicTimer_ = new QTimer(this);
    periodicTimer_->setInterval(UpdateInterval);
    connect(periodicTimer_, &QTimer::timeout, this, [this] {
        // Network folders tell no changes; another Zelvar may have updated
        // the index meanwhile.
        if (!updater_->Running() && opened_ && library_->ReloadIfChanged())
            SearchNow();
        UpdateIndex();
    });
    // What the indexer stored is taken in a few times a second, not batch by batch.
    applyTimer_ = new QTimer(this);
    // Single shot and started only when idle, so ids that keep coming are applied about every 300
    // ms. Restarting it for each batch, as the search timer is restarted, would put the list off
    // for as long as batches arrive.
    applyTimer_->setSingleShot(true);
    applyTimer_->setInterval(300);
    connect(applyTimer_, &QTimer::timeout, this, &TFormLibrary::ApplyStored);
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { changeTimer_->start(); });

    connect(updater_, &TLibraryUpdater::Progress, this, &TFormLibrary::UpdateProgress);
    // Only collects the ids; ApplyStored hands them to the library together.
    connect(updater_, &TLibraryUpdater::Stored, this, [this](const QList<qint64> &changed, const QList<qint64> &removed) {
        pendingChanged_ += changed;
        pendingRemoved_ += removed;
        if (!applyTimer_->isActive())
            applyTimer_->start();
    });
    connect(updater_, &TLibraryUpdater::Finished, this, &TFormLibrary::UpdateFinished);

    // Comes last, since it writes to the controls and may start a search that uses everything made
    // above.
    OpenLibrary();
}

TFormLibrary::~TFormLibrary()
{
    // The updater is stopped before the searches are joined, so that neither still works for this
    // object while its members go.
    updater_->Stop();
    // Waits, because the search threads hold this pointer and a std::thread destroyed while still
    // joinable ends the program. Results still queued for the window are dropped by Qt along with
    // it.
    StopSearches(true);
}

void TFormLibrary::SetInstalledFiles(std::function<QStringList()> source)
{
    updater_->SetInstalledFiles(std::move(source));
}

// ---- controls ---------------------------------------------------------------------------

void TFormLibrary::CreateControls()
{
    // Builds the window from top to bottom: notices, search field with its error line, filters,
    // count and order, the list beside its buttons and folders, then the progress row. The
    // connections come last, when every control they name exists.
    auto *layout = new QVBoxLayout(this);
    LabelNotices = new QLabel(this);
    LabelNotices->setObjectName(QStringLiteral("LabelNotices"));
    LabelNotices->setWordWrap(true);
    LabelNotices->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelNotices->setAccessibleName(Tr(QStringLiteral("Notices of the library")));
    LabelNotices->setVisible(false);
    layout->addWidget(LabelNotices);

    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(Tr(QStringLiteral("&Search:")), this);
    searchRow->addWidget(searchLabel);
    EditSearch = new QLineEdit(this);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    // Not translated, since these are words of the query language and must work as typed.
    EditSearch->setPlaceholderText(QStringLiteral("lang:hu feature:smcp axis:wght \"Sans\""));
    EditSearch->setAccessibleName(Tr(QStringLiteral("Search")));
    EditSearch->setAccessibleDescription(
        Tr(QStringLiteral("Words of the names, and filters: lang:, script:, feature:, axis:, has:, kind:, variable, "
                          "static, mono, colour, installed, missing, duplicate, broken; - before a term negates it")));
    EditSearch->setToolTip(EditSearch->accessibleDescription());
    searchLabel->setBuddy(EditSearch);
    searchRow->addWidget(EditSearch, 1);
    layout->addLayout(searchRow);
    LabelQueryError = new QLabel(this);
    LabelQueryError->setObjectName(QStringLiteral("LabelQueryError"));
    // Keeps the label from taking anything in an error message for markup.
    LabelQueryError->setTextFormat(Qt::PlainText);
    LabelQueryError->setVisible(false);
    QPalette errorPalette = LabelQueryError->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
    LabelQueryError->setPalette(errorPalette);
    layout->addWidget(LabelQueryError);
    layout->addWidget(CreateFilters());

    auto *countRow = new QHBoxLayout;
    LabelCount = new QLabel(this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    countRow->addWidget(LabelCount, 1);
    auto *sortLabel = new QLabel(Tr(QStringLiteral("S&ort by:")), this);
    countRow->addWidget(sortLabel);
    // Each entry carries its TFaceOrder as data, which ShowResults reads back, so entries may be
    // moved or renamed without touching the sorting.
    ComboSort = new QComboBox(this);
    ComboSort->setObjectName(QStringLiteral("ComboSort"));
    ComboSort->addItem(Tr(QStringLiteral("Family")), int(TFaceOrder::Family));
    ComboSort->addItem(Tr(QStringLiteral("Style")), int(TFaceOrder::Style));
    ComboSort->addItem(Tr(QStringLiteral("Date added")), int(TFaceOrder::Added));
    ComboSort->setAccessibleName(Tr(QStringLiteral("Sort by")));
    sortLabel->setBuddy(ComboSort);
    countRow->addWidget(ComboSort);
    layout->addLayout(countRow);

    auto *split = new QSplitter(Qt::Horizontal, this);
    ListFaces = new QListView(split);
    ListFaces->setObjectName(QStringLiteral("ListFaces"));
    ListFaces->setAccessibleName(Tr(QStringLiteral("Faces found")));
    // Lets the view measure one row and use that size for all of them, which keeps long lists
    // quick; the delegate must therefore give every row the same size.
    ListFaces->setUniformItemSizes(true);
    ListFaces->setSelectionMode(QAbstractItemView::SingleSelection);
    ListFaces->setContextMenuPolicy(Qt::CustomContextMenu);
    ListFaces->setModel(model_);
    delegate_ = new TFaceDelegate(model_, ListFaces);
    ListFaces->setItemDelegate(delegate_);

    auto *side = new QWidget(split);
    auto *s = new QVBoxLayout(side);
    s->setContentsMargins(0, 0, 0, 0);
    // Appends to the side column on each call, so the order of the calls is the order on screen.
    const auto button = [&](const char *name, const QString &caption, const QString &accessible) {
        auto *b = new QPushButton(caption, side);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(accessible);
        s->addWidget(b);
        return b;
    };
    ButtonInspect = button("ButtonInspect", Tr(QStringLiteral("Ins&pect")), Tr(QStringLiteral("Inspect")));
    ButtonCompare = button("ButtonCompare", Tr(QStringLiteral("Add to &compare")), Tr(QStringLiteral("Add to compare")));
    ButtonInstall = button("ButtonInstall", Tr(QStringLiteral("I&nstall...")), Tr(QStringLiteral("Install")));
    ButtonShowInFolder =
        button("ButtonShowInFolder", Tr(QStringLiteral("Sho&w in folder")), Tr(QStringLiteral("Show in folder")));
    s->addSpacing(12);
    auto *foldersLabel = new QLabel(Tr(QStringLiteral("Library fol&ders:")), side);
    s->addWidget(foldersLabel);
    ListFolders = new QListWidget(side);
    ListFolders->setObjectName(QStringLiteral("ListFolders"));
    ListFolders->setAccessibleName(Tr(QStringLiteral("Library folders")));
    foldersLabel->setBuddy(ListFolders);
    s->addWidget(ListFolders, 1);
    ButtonAddFolder = button("ButtonAddFolder", Tr(QStringLiteral("&Add folder...")), Tr(QStringLiteral("Add folder")));
    ButtonRemoveFolder =
        button("ButtonRemoveFolder", Tr(QStringLiteral("&Remove folder")), Tr(QStringLiteral("Remove folder")));
    // Both widgets are already children of the splitter; adding them again fixes the list at index
    // 0 and the side column at 1, which the stretch factor and the sizes below depend on.
    split->addWidget(ListFaces);
    split->addWidget(side);
    // Width gained by enlarging the window goes to the list.
    split->setStretchFactor(0, 1);
    split->setSizes({760, 220});
    layout->addWidget(split, 1);

    auto *progressRow = new QHBoxLayout;
    ProgressIndex = new QProgressBar(this);
    ProgressIndex->setObjectName(QStringLiteral("ProgressIndex"));
    ProgressIndex->setAccessibleName(Tr(QStringLiteral("Fonts read")));
    ProgressIndex->setMaximumWidth(200);
    // Stays hidden, as the cancel button does, until UpdateIndex starts a run.
    ProgressIndex->setVisible(false);
    progressRow->addWidget(ProgressIndex);
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    progressRow->addWidget(LabelProgress, 1);
    ButtonCancel = new QPushButton(Tr(QStringLiteral("Cancel")), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAccessibleName(Tr(QStringLiteral("Cancel the update")));
    ButtonCancel->setVisible(false);
    progressRow->addWidget(ButtonCancel);
    layout->addLayout(progressRow);

    // The actions on the current face, also as its context menu.
    MenuFace = new QMenu(this);
    MenuFace->setObjectName(QStringLiteral("MenuFace"));
    // The menu entry takes the button's caption and clicks that button, so both share one handler,
    // and a disabled button also blocks the entry.
    const auto action = [&](QPushButton *b) {
        QAction *a = MenuFace->addAction(b->text());
        connect(a, &QAction::triggered, b, &QPushButton::click);
        return a;
    };
    // mid(6) cuts off "Button", so ButtonInspect gives ActionInspect. EnableActions pairs entries
    // with buttons by position and needs this same order of the four.
    for (QPushButton *b : {ButtonInspect, ButtonCompare, ButtonInstall, ButtonShowInFolder})
        action(b)->setObjectName(QStringLiteral("Action") + b->objectName().mid(6));

    connect(EditSearch, &QLineEdit::textChanged, this, [this] { searchTimer_->start(); });
    // Enter searches at once; the pending timer is stopped so the same text is not searched again.
    connect(EditSearch, &QLineEdit::returnPressed, this, [this] {
        searchTimer_->stop();
        SearchNow();
    });
    connect(ComboSort, &QComboBox::currentIndexChanged, this, [this] {
        // The same results in another order.
        ShowResults(model_->Faces(), model_->Rows());
    });
    // The selection model is created by setModel, so this connection has to come after it, and
    // would have to be made anew if the view were given another model.
    connect(ListFaces->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFormLibrary::CurrentChanged);
    // Going through the button keeps its enabled state in force for a double click or Enter too.
    connect(ListFaces, &QListView::activated, this, [this] { ButtonInspect->click(); });
    connect(ListFaces, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = ListFaces->indexAt(at);
        if (!index.isValid())
            return;
        // Makes the clicked face current before the menu opens: the entries act on the current
        // face and are enabled according to it.
        SetCurrentRow(index.row());
        MenuFace->popup(ListFaces->viewport()->mapToGlobal(at));
    });
    connect(ButtonInspect, &QPushButton::clicked, this, [this] { ActOnCurrent(&TFormLibrary::InspectRequested); });
    connect(ButtonCompare, &QPushButton::clicked, this, [this] { ActOnCurrent(&TFormLibrary::CompareRequested); });
    connect(ButtonInstall, &QPushButton::clicked, this, [this] { ActOnCurrent(&TFormLibrary::InstallRequested); });
    connect(ButtonShowInFolder, &QPushButton::clicked, this, &TFormLibrary::ShowInFolder);
    connect(ButtonAddFolder, &QPushButton::clicked, this, &TFormLibrary::ChooseFolderToAdd);
    connect(ButtonRemoveFolder, &QPushButton::clicked, this, &TFormLibrary::RemoveChosenFolder);
    connect(ListFolders, &QListWidget::currentRowChanged, this,
            [this](int row) { ButtonRemoveFolder->setEnabled(row >= 0); });
    // Only asks for the end; UpdateFinished puts the controls away. The disabled button stops a
    // second press and also tells UpdateProgress to leave "Cancelling..." standing.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        updater_->Cancel();
        ButtonCancel->setEnabled(false);
        LabelProgress->setText(Tr(QStringLiteral("Cancelling...")));
    });
    // With no face current yet, this disables the four actions and their menu entries.
    EnableActions();
    ButtonRemoveFolder->setEnabled(false);
}

// Makes two rows, filters that take a value above and plain keywords below. A user's change in any
// of them rewrites the search field through SetFieldText, while ShowQueryInControls carries the
// query back the other way with signals blocked, so the two do not chase each other.
QWidget *TFormLibrary::CreateFilters()
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *row = new QHBoxLayout;
    auto *languageLabel = new QLabel(Tr(QStringLiteral("&Language:")), panel);
    row->addWidget(languageLabel);
    ComboLanguage = new QComboBox(panel);
    ComboLanguage->setObjectName(QStringLiteral("ComboLanguage"));
    ComboLanguage->setAccessibleName(Tr(QStringLiteral("Language")));
    ComboLanguage->setAccessibleDescription(Tr(QStringLiteral("Faces that cover the writing of this language")));
    // The empty data stands for "no term", and being at index 0 makes it the entry that
    // ShowQueryInControls falls back to.
    ComboLanguage->addItem(Tr(QStringLiteral("Any language")), QString());
    {
        // fontconfig's languages by their names, in the user's order.
        QList<QPair<QString, QString>> languages;
        for (const TOrthography &o : FontconfigOrthographies())
            languages.append({LanguageName(o.language), o.language});
        // Compares by the rules of the user's language, so accented names are not pushed behind z
        // as a plain comparison of character codes would do.
        QCollator collator;
        std::sort(languages.begin(), languages.end(),
                  [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
        // A language whose name is just its code is listed once, as the code; otherwise a name
        // Hungarian with code hu gives "Hungarian (hu)".
        for (const auto &[name, code] : languages)
            ComboLanguage->addItem(name == code ? code : QStringLiteral("%1 (%2)").arg(name, code), code);
    }
    languageLabel->setBuddy(ComboLanguage);
    row->addWidget(ComboLanguage);
    CheckNearMiss = new QCheckBox(Tr(QStringLiteral("Near misses too")), panel);
    CheckNearMiss->setObjectName(QStringLiteral("CheckNearMiss"));
    CheckNearMiss->setAccessibleName(Tr(QStringLiteral("Near misses too")));
    CheckNearMiss->setAccessibleDescription(Tr(QStringLiteral("Also faces that lack a few characters of the language")));
    row->addWidget(CheckNearMiss);
    // The filter word picks the example shown in the empty edit and later becomes the prefix of
    // the term that TagEdited writes.
    const auto tagEdit = [&](const char *name, const QString &caption, const QString &accessible, const QString &filter) {
        auto *label = new QLabel(caption, panel);
        row->addWidget(label);
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(accessible);
        edit->setMaximumWidth(80);
        edit->setPlaceholderText(filter == QLatin1String("script") ? QStringLiteral("cyrl")
                                 : filter == QLatin1String("feature") ? QStringLiteral("smcp")
                                                                      : QStringLiteral("wght"));
        label->setBuddy(edit);
        row->addWidget(edit);
        // Fires on Enter and on loss of focus even when nothing was typed; TagEdited sorts out
        // those cases.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, filter] { TagEdited(edit, filter); });
        return edit;
    };
    EditScript = tagEdit("EditScript", Tr(QStringLiteral("Scr&ipt:")), Tr(QStringLiteral("Script tag")), QStringLiteral("script"));
    EditFeature = tagEdit("EditFeature", Tr(QStringLiteral("&Feature:")), Tr(QStringLiteral("Feature tag")), QStringLiteral("feature"));
    EditAxis = tagEdit("EditAxis", Tr(QStringLiteral("A&xis:")), Tr(QStringLiteral("Axis tag")), QStringLiteral("axis"));
    auto *kindLabel = new QLabel(Tr(QStringLiteral("&Kind:")), panel);
    row->addWidget(kindLabel);
    ComboKind = new QComboBox(panel);
    ComboKind->setObjectName(QStringLiteral("ComboKind"));
    ComboKind->setAccessibleName(Tr(QStringLiteral("Outline kind")));
    // Like "Any language", index 0 with empty data means no term.
    ComboKind->addItem(Tr(QStringLiteral("Any")), QString());
    ComboKind->addItem(QStringLiteral("TrueType"), QStringLiteral("truetype"));
    ComboKind->addItem(QStringLiteral("CFF"), QStringLiteral("cff"));
    ComboKind->addItem(QStringLiteral("CFF2"), QStringLiteral("cff2"));
    ComboKind->addItem(Tr(QStringLiteral("Bitmap")), QStringLiteral("bitmap"));
    kindLabel->setBuddy(ComboKind);
    row->addWidget(ComboKind);
    row->addStretch();
    grid->addLayout(row, 0, 0);

    auto *boxes = new QHBoxLayout;
    // Holds the addresses of the member pointers, so one loop can create each box, store it in its
    // member and connect it. The keywords are query words and stay untranslated, unlike the
    // captions.
    const struct
    {
        QCheckBox **box;
        const char *name, *keyword;
        QString caption, accessible;
    } filters[] = {
        {&CheckVariable, "CheckVariable", "variable", Tr(QStringLiteral("Variable")), Tr(QStringLiteral("Variable"))},
        {&CheckStatic, "CheckStatic", "static", Tr(QStringLiteral("Static")), Tr(QStringLiteral("Static"))},
        {&CheckMono, "CheckMono", "mono", Tr(QStringLiteral("Monospaced")), Tr(QStringLiteral("Monospaced"))},
        {&CheckColour, "CheckColour", "colour", Tr(QStringLiteral("Colour")), Tr(QStringLiteral("Colour"))},
        {&CheckInstalled, "CheckInstalled", "installed", Tr(QStringLiteral("Installed")), Tr(QStringLiteral("Installed"))},
        {&CheckMissing, "CheckMissing", "missing", Tr(QStringLiteral("Missing")), Tr(QStringLiteral("Missing"))},
        {&CheckDuplicate, "CheckDuplicate", "duplicate", Tr(QStringLiteral("Duplicate")), Tr(QStringLiteral("Duplicate"))},
        {&CheckBroken, "CheckBroken", "broken", Tr(QStringLiteral("Broken")), Tr(QStringLiteral("Broken"))},
    };
    for (const auto &f : filters) {
        auto *box = new QCheckBox(f.caption, panel);
        box->setObjectName(QLatin1String(f.name));
        box->setAccessibleName(f.accessible);
        boxes->addWidget(box);
        *f.box = box;
        // Copied into a string the handler captures by value, because the table ends with this
        // method and the handler does not.
        const QString keyword = QLatin1String(f.keyword);
        // ShowQueryInControls goes through this list to tick the boxes from the text.
        filterBoxes_.append({box, keyword});
        connect(box, &QCheckBox::toggled, this, [this, keyword](bool on) { KeywordToggled(keyword, on); });
    }
    boxes->addStretch();
    grid->addLayout(boxes, 1, 0);

    // activated comes only from the user's choice, not from setCurrentIndex, so showing a query in
    // the box does not write the query again.
    connect(ComboLanguage, &QComboBox::activated, this, &TFormLibrary::LanguageChosen);
    connect(CheckNearMiss, &QCheckBox::toggled, this, [this] {
        // Without a language chosen there is no term to change.
        if (!ComboLanguage->currentData().toString().isEmpty())
            LanguageChosen();
    });
    connect(ComboKind, &QComboBox::activated, this, &TFormLibrary::KindChosen);
    return panel;
}

// ---- the library and its index ----------------------------------------------------------

void TFormLibrary::OpenLibrary()
{
    // A library that does not open leaves opened_ unset: the window still comes up, with the
    // reason among its notices and an empty list.
    try {
        openNotices_ = library_->Open();
        opened_ = true;
    } catch (const TStoreError &e) {
        openNotices_ = {Tr(QStringLiteral("The font library cannot be opened: %1")).arg(e.Message())};
    }
    ButtonAddFolder->setEnabled(opened_);
    ShowFolders();
    ShowNotices();
    // Without an open library this shows an empty result, so the count and the actions are set in
    // either case.
    SearchNow();
}

// Joins the notices of opening, which stay, with those of the latest update or refused folder
// change, which replace each other. A notice found in both is shown once.
void TFormLibrary::ShowNotices()
{
    QStringList all = openNotices_;
    for (const QString &n : std::as_const(updateNotices_))
        if (!all.contains(n))
            all.append(n);
    LabelNotices->setText(all.join(QLatin1Char(' ')));
    LabelNotices->setVisible(!all.isEmpty());
}

void TFormLibrary::UpdateIndex()
{
    if (!opened_)
        return;
    // The run started here covers the change that the timer was waiting to report.
    changeTimer_->stop();
    // Read before Start, which would make it true in any case. Start is called even during a run,
    // since that run may already be past the folder that changed.
    const bool was = updater_->Running();
    updater_->Start();
    // The progress row is already in use, and resetting it would wipe the count of the run under
    // way.
    if (was)
        return;
    // A range of 0 to 0 makes the bar show activity without a share done, as the number of files
    // is not known yet.
    ProgressIndex->setRange(0, 0);
    ProgressIndex->setVisible(true);
    ButtonCancel->setVisible(true);
    ButtonCancel->setEnabled(true);
    LabelProgress->setText(Tr(QStringLiteral("Looking for font files...")));
}

bool TFormLibrary::Updating() const
{
    return updater_->Running();
}

void TFormLibrary::UpdateProgress(int done, int total, double secondsLeft)
{
    // Leaves the row alone when a report arrives after the run has ended.
    if (!updater_->Running())
        return;
    // At least 1, because a total of 0 would turn the bar back into the busy indicator.
    ProgressIndex->setRange(0, std::max(total, 1));
    ProgressIndex->setValue(done);
    const QLocale locale;
    // With 30 of 120 files done and 90 seconds left this reads "Reading fonts: 30 of 120 files, 90
    // to go, about 2 min left".
    QString text = Tr(QStringLiteral("Reading fonts: %1 of %2 files, %3 to go"))
                       .arg(locale.toString(done), locale.toString(total), locale.toString(total - done));
    if (const QString left = TimeLeftText(secondsLeft); !left.isEmpty())
        text += QStringLiteral(", ") + left;
    // A disabled button means a cancel is under way, whose text must stay; the bar still moves.
    if (ButtonCancel->isEnabled())
        LabelProgress->setText(text);
}

void TFormLibrary::ApplyStored()
{
    // Needed when UpdateFinished calls directly, ahead of the timer.
    applyTimer_->stop();
    // Takes the ids and leaves the lists empty in one step, so each id is applied once and later
    // batches start afresh.
    const QList<qint64> changed = std::exchange(pendingChanged_, {});
    const QList<qint64> removed = std::exchange(pendingRemoved_, {});
    // Searches again only when Apply reports a change, which spares the list a needless rebuild.
    if (opened_ && library_->Apply(changed, removed))
        SearchNow();
}

void TFormLibrary::UpdateFinished(bool cancelled, const QStringList &notices, const QStringList &watchFolders)
{
    // Comes first, so ids still waiting for the timer are in the list before the row says the
    // index is up to date.
    ApplyStored();
    updateNotices_ = notices;
    ShowNotices();
    // A new run may already be going, so the progress row stays, and the button is enabled again
    // in case the last run was cancelled.
    if (updater_->Running()) {
        // Another follows at once.
        ButtonCancel->setEnabled(true);
        LabelProgress->setText(Tr(QStringLiteral("Looking for font files...")));
        return;
    }
    ProgressIndex->setVisible(false);
    ButtonCancel->setVisible(false);
    LabelProgress->setText(cancelled ? Tr(QStringLiteral("Update cancelled; the index holds what was read so far."))
                                     : Tr(QStringLiteral("The index is up to date.")));
    // After a cancel the folders watched so far are kept rather than replaced.
    if (!cancelled)
        WatchFolders(watchFolders);
}

void TFormLibrary::WatchFolders(const QStringList &folders)
{
    // Replaces the whole set of watches. Both calls are guarded against empty lists, for which
    // QFileSystemWatcher prints a warning.
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    // An update that ends after the window was closed must not set watches again; the update at
    // the next opening does.
    if (!folders.isEmpty() && isVisible())
        watcher_->addPaths(folders);
}

// ---- folders ----------------------------------------------------------------------------

void TFormLibrary::ShowFolders()
{
    // Clearing the list loses the chosen folder, so its text is remembered and looked up again in
    // the new list.
    const QString current = ListFolders->currentItem() ? ListFolders->currentItem()->text() : QString();
    ListFolders->clear();
    if (!opened_)
        return;
    for (const QString &folder : library_->Folders()) {
        auto *item = new QListWidgetItem(QDir::toNativeSeparators(folder), ListFolders);
        // The text has the system's separators, C:\Fonts for C:/Fonts on Windows, so the path as
        // the library gives it is kept here for RemoveChosenFolder.
        item->setData(Qt::UserRole, folder);
        item->setToolTip(folder);
        if (item->text() == current)
            ListFolders->setCurrentItem(item);
    }
    ButtonRemoveFolder->setEnabled(ListFolders->currentRow() >= 0);
}

QString TFormLibrary::AddFolder(const QString &dir)
{
    return ChangeFolders(&TLibrary::AddFolder, dir);
}

QString TFormLibrary::RemoveFolder(const QString &dir)
{
    return ChangeFolders(&TLibrary::RemoveFolder, dir);
}

// Common path for adding and removing: change is the TLibrary method to call. Returns an empty
// string on success, otherwise the reason, which is also shown among the notices.
QString TFormLibrary::ChangeFolders(QString (TLibrary::*change)(const QString &), const QString &dir)
{
    if (!opened_)
        return Tr(QStringLiteral("The font library is not open."));
    // get() is needed because unique_ptr has no ->* operator.
    const QString why = (library_.get()->*change)(dir);
    if (!why.isEmpty()) {
        updateNotices_ = {why};
        ShowNotices();
        return why;
    }
    // The folder list changes at once; the faces follow as the update stores its results.
    ShowFolders();
    UpdateIndex();
    return {};
}

void TFormLibrary::ChooseFolderToAdd()
{
    const QString dir = QFileDialog::getExistingDirectory(this, Tr(QStringLiteral("Add a folder to the font library")),
                                                          QDir::homePath());
    // The dialog gives an empty path when it is cancelled.
    if (!dir.isEmpty())
        AddFolder(dir);
}

void TFormLibrary::RemoveChosenFolder()
{
    // The path is taken out of the item before the call, because a successful removal rebuilds the
    // list and deletes the item.
    if (QListWidgetItem *item = ListFolders->currentItem())
        RemoveFolder(item->data(Qt::UserRole).toString());
}

// ---- searching --------------------------------------------------------------------------

void TFormLibrary::SearchNow()
{
    TQuery query;
    TQueryError error;
    const QString text = EditSearch->text();
    // While the text is unfinished or wrong, query_, the controls and a search already running are
    // left as they were.
    if (!ParseQuery(text, &query, &error)) {
        // The last results stay; where and why the text cannot be read.
        LabelQueryError->setText(Tr(QStringLiteral("At character %1: %2")).arg(error.position + 1).arg(error.message));
        LabelQueryError->setVisible(true);
        return;
    }
    LabelQueryError->clear();
    LabelQueryError->setVisible(false);
    query_ = query;
    ShowQueryInControls(query_);

    // Cancels earlier searches without waiting for them and clears away those that have ended.
    StopSearches(false);
    // Cancelling alone is not enough: an older search may already have queued its result. The new
    // number makes that result stale.
    const int serial = ++searchSerial_;
    if (!opened_) {
        ShowResults({}, {});
        return;
    }
    // One has: term anywhere in the query, negated or not, is enough to need the thread.
    const bool shapes = std::any_of(query_.terms.cbegin(), query_.terms.cend(),
                                    [](const TQueryTerm &t) { return t.kind == TQueryTerm::Kind::Has; });
    if (!shapes) {
        ShowResults(library_->Faces(), library_->Search(query_));
        return;
    }
    // has: shapes text with each face's file: on a thread of its own, so that
    // the window answers and the next keystroke cancels it.
    LabelCount->setText(Tr(QStringLiteral("Searching...")));
    SearchThread search;
    // Both flags are shared with the thread, so they stay valid for either side whichever lets go
    // first.
    search.cancel = std::make_shared<std::atomic<bool>>(false);
    search.done = std::make_shared<std::atomic<bool>>(false);
    // The thread works on its own copies of the faces and the query and never touches library_,
    // which the window may change meanwhile. It uses this only to queue the result.
    search.thread = std::thread([this, faces = library_->Faces(), query = query_, cancel = search.cancel,
                                 done = search.done, serial] {
        const QList<int> found = SearchFaces(faces, query, cancel.get());
        if (!cancel->load())
            QMetaObject::invokeMethod(
                this,
                [this, faces, found, serial] {
                    // Runs in the window's thread, where searchSerial_ is changed, so comparing
                    // needs no lock. The faces come along because the row numbers found refer to
                    // exactly that list.
                    if (serial == searchSerial_)
                        ShowResults(faces, found);
                },
                Qt::QueuedConnection);
        *done = true;
    });
    // Keeps the thread so that StopSearches can join it later.
    searches_.push_back(std::move(search));
}

// Sets the cancel flag of every search. With wait it joins them all; without, only those marked
// done, where the join returns almost at once, so the window does not stall. The others stay in
// searches_ for a later call, since a running std::thread cannot simply be destroyed.
void TFormLibrary::StopSearches(bool wait)
{
    for (auto it = searches_.begin(); it != searches_.end();) {
        *it->cancel = true;
        if (wait || it->done->load()) {
            it->thread.join();
            // erase gives the next element, so the iterator moves on only in the other branch.
            it = searches_.erase(it);
        } else {
            ++it;
        }
    }
}

// Takes found, row numbers into faces, by value because it is sorted here. The current and top
// faces are remembered by id, since rows and record pointers of the model no longer hold after
// SetFaces.
void TFormLibrary::ShowResults(const QList<TFaceRecord> &faces, QList<int> found)
{
    SortFaces(found, faces, TFaceOrder(ComboSort->currentData().toInt()));
    // The current face stays current, and the list shows the same faces at
    // its top (faces arriving while the index is updated do not move it).
    const TFaceRecord *current = CurrentFace();
    const qint64 currentId = current ? current->faceId : -1;
    // An empty list gives row -1 here, for which Record has to return null.
    const TFaceRecord *top = model_->Record(ListFaces->indexAt(QPoint(1, 1)).row());
    const qint64 topId = top ? top->faceId : -1;
    // Used when the top face is not among the new results.
    const int scrolled = ListFaces->verticalScrollBar()->value();
    model_->SetFaces(faces, found);
    LabelCount->setText(CountText(found.size()));
    const int row = currentId < 0 ? -1 : model_->RowOfFace(currentId);
    // Setting the row again does not announce the face anew, as CurrentChanged finds its id in
    // pickedFace_. If the face is gone, the id is forgotten, so choosing it later counts as a new
    // pick.
    if (row >= 0)
        SetCurrentRow(row);
    else
        pickedFace_ = -1;
    // Done after the current row is set, because that may scroll the view to the current face.
    if (const int topRow = topId < 0 ? -1 : model_->RowOfFace(topId); topRow >= 0)
        ListFaces->scrollTo(model_->index(topRow), QAbstractItemView::PositionAtTop);
    else
        ListFaces->verticalScrollBar()->setValue(scrolled);
    // Called directly, as the current face may vanish or change its state without CurrentChanged
    // being called.
    EnableActions();
}

void TFormLibrary::ShowQueryInControls(const TQuery &query)
{
    // Reads the field's tokens with the same IsKeywordTerm test that KeywordToggled removes by, so
    // a ticked box stands for a term that unticking can find.
    for (const FilterBox &f : std::as_const(filterBoxes_)) {
        bool on = false;
        for (const TQueryToken &t : QueryTokens(EditSearch->text()))
            on = on || IsKeywordTerm(t.text, f.keyword);
        const QSignalBlocker block(f.box);
        f.box->setChecked(on);
    }
    {
        const TQueryTerm *lang = FirstTerm(query, TQueryTerm::Kind::Language);
        const QSignalBlocker block1(ComboLanguage), block2(CheckNearMiss);
        // findData gives -1 for a language not in the box, which the bound below turns into entry
        // 0, "Any language".
        const int i = lang ? ComboLanguage->findData(lang->value) : 0;
        ComboLanguage->setCurrentIndex(std::max(i, 0));
        // Without a language the box keeps its tick, so near misses can be chosen before the
        // language is.
        if (lang)
            CheckNearMiss->setChecked(lang->nearMiss);
    }
    const struct
    {
        QLineEdit *edit;
        TQueryTerm::Kind kind;
    } edits[] = {{EditScript, TQueryTerm::Kind::Script},
                 {EditFeature, TQueryTerm::Kind::Feature},
                 {EditAxis, TQueryTerm::Kind::Axis}};
    for (const auto &e : edits) {
        // The edit being typed in is left alone, or a search finishing meanwhile would overwrite
        // the user's text.
        if (e.edit->hasFocus())
            continue;
        const TQueryTerm *t = FirstTerm(query, e.kind);
        const QSignalBlocker block(e.edit);
        // setText also clears the modified flag, which is how TagEdited knows that the user did
        // not write this.
        e.edit->setText(t ? t->value : QString());
    }
    const TQueryTerm *kind = FirstTerm(query, TQueryTerm::Kind::OutlineKind);
    const QSignalBlocker block(ComboKind);
    ComboKind->setCurrentIndex(std::max(0, kind ? ComboKind->findData(kind->value) : 0));
}

void TFormLibrary::SetFieldText(const QString &text)
{
    // Nothing changed, so no search is run.
    if (text == EditSearch->text())
        return;
    EditSearch->setText(text);
    // A control's change is searched at once: nobody is typing.
    searchTimer_->stop();
    SearchNow();
}

// Both the plain and the negated form give way, so ticking Monospaced on "-mono" leaves mono
// without a contradicting term. Unticking passes an empty term, which only takes out.
void TFormLibrary::KeywordToggled(const QString &keyword, bool on)
{
    SetFieldText(ReplaceTerms(
        EditSearch->text(),
        [&](const QString &t) { return IsKeywordTerm(t, keyword) || IsNegatedTerm(t, keyword); },
        on ? keyword : QString()));
}

void TFormLibrary::LanguageChosen()
{
    // Also called when the near miss box changes. Code hu gives "lang:hu", or "lang:hu~" with near
    // misses; "Any language" has an empty code and takes the term out.
    const QString code = ComboLanguage->currentData().toString();
    const QString term = code.isEmpty() ? QString()
                                        : QStringLiteral("lang:") + code
                                              + (CheckNearMiss->isChecked() ? QStringLiteral("~") : QString());
    SetFieldText(ReplaceTerms(
        EditSearch->text(), [](const QString &t) { return IsFilterTerm(t, QStringLiteral("lang")); }, term));
}

void TFormLibrary::TagEdited(QLineEdit *edit, const QString &filter)
{
    // Only the user's own change writes: leaving the edit as the field set
    // it must not take out the field's other terms of that filter.
    if (!edit->isModified())
        return;
    // Enter and the later loss of focus both report the end of editing; clearing the flag makes
    // one change be written once.
    edit->setModified(false);
    // An edit left empty or with blanks alone removes the filter; smcp in the feature edit becomes
    // "feature:smcp", and a value with a blank inside is quoted.
    const QString value = edit->text().trimmed();
    SetFieldText(ReplaceTerms(
        EditSearch->text(), [&](const QString &t) { return IsFilterTerm(t, filter); },
        value.isEmpty() ? QString() : filter + QLatin1Char(':') + ValueText(value)));
}

void TFormLibrary::KindChosen()
{
    // Entries carry the query's word as data, so CFF2 gives "kind:cff2" and "Any" takes the term
    // out.
    const QString kind = ComboKind->currentData().toString();
    SetFieldText(ReplaceTerms(
        EditSearch->text(), [](const QString &t) { return IsFilterTerm(t, QStringLiteral("kind")); },
        kind.isEmpty() ? QString() : QStringLiteral("kind:") + kind));
}

// ---- the current face -------------------------------------------------------------------

const TFaceRecord *TFormLibrary::CurrentFace() const
{
    // Null when no row is current. The record belongs to the model, so the pointer must not be
    // kept across SetFaces.
    const QModelIndex index = ListFaces->currentIndex();
    return index.isValid() ? model_->Record(index.row()) : nullptr;
}

void TFormLibrary::SetCurrentRow(int row)
{
    ListFaces->setCurrentIndex(model_->index(row));
}

int TFormLibrary::FacesLoaded() const
{
    return delegate_->Drawings().Loads();
}

void TFormLibrary::CurrentChanged()
{
    // Done before the early return below, so the buttons follow even when the face itself is not
    // new.
    EnableActions();
    const TFaceRecord *face = CurrentFace();
    if (!face || face->faceId == pickedFace_)
        return;
    // Remembered for a missing or broken face too, although nothing is emitted for it.
    pickedFace_ = face->faceId;
    // A face that is not there or cannot be read shows its problem in its
    // row; the main window would only say so again, in a message box, at
    // every step through the list.
    if (!face->missing && !face->broken)
        emit FacePicked(face->path, face->faceIndex);
}

void TFormLibrary::EnableActions()
{
    const TFaceRecord *face = CurrentFace();
    // A missing file can be neither inspected, compared nor installed, but its folder can still be
    // opened. A broken one may be inspected and compared, not installed.
    const bool there = face && !face->missing;
    ButtonInspect->setEnabled(there);
    ButtonCompare->setEnabled(there);
    ButtonInstall->setEnabled(there && !face->broken);
    ButtonShowInFolder->setEnabled(face != nullptr);
    const QList<QAction *> actions = MenuFace->actions();
    const QList<QPushButton *> buttons{ButtonInspect, ButtonCompare, ButtonInstall, ButtonShowInFolder};
    // Pairs by position, which relies on CreateControls adding the menu entries in the order of
    // this list.
    for (qsizetype i = 0; i < actions.size() && i < buttons.size(); ++i)
        actions[i]->setEnabled(buttons[i]->isEnabled());
}

// Shared by three buttons: signal is the member signal to emit with the current face's path and
// its index within the file.
void TFormLibrary::ActOnCurrent(void (TFormLibrary::*signal)(const QString &, int))
{
    const TFaceRecord *face = CurrentFace();
    if (face && !face->missing)
        emit(this->*signal)(face->path, face->faceIndex);
}

void TFormLibrary::ShowInFolder()
{
    // Unlike ActOnCurrent, this goes ahead for a missing face, as only the folder is needed.
    const TFaceRecord *face = CurrentFace();
    if (!face)
        return;
    const QString dir = QFileInfo(face->path).absolutePath();
    if (!StartFileBrowser(dir))
        LabelProgress->setText(Tr(QStringLiteral("The file browser could not be started on %1.")).arg(dir));
}

// ---- the window's life ------------------------------------------------------------------

void TFormLibrary::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; the
    // work below is for an opening by the program.
    if (event->spontaneous())
        return;
    // Opened: the user may type a search at once; the index is brought up
    // to date, and kept so while open.
    EditSearch->setFocus(Qt::OtherFocusReason);
    // Takes in what is already stored before the update starts, so the list is current at once and
    // not only when the update reports.
    if (opened_ && library_->ReloadIfChanged())
        SearchNow();
    // When it finishes, this update also sets the folder watches that closeEvent took away.
    UpdateIndex();
    periodicTimer_->start();
}

void TFormLibrary::closeEvent(QCloseEvent *event)
{
    // Undoes what showEvent set going, so nothing starts a new update while the window is closed.
    // The object lives on and can be shown again.
    periodicTimer_->stop();
    changeTimer_->stop();
    updater_->Stop();
    // Does not wait, so closing is immediate; threads still running are joined by a later search
    // or by the destructor.
    StopSearches(false);
    WatchFolders({});
    QWidget::closeEvent(event);
}

void TFormLibrary::changeEvent(QEvent *event)
{
    // The reload is left out during an update, whose own reports already bring the changes in.
    QWidget::changeEvent(event);
    // Back in the window: another Zelvar may have changed the index.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && opened_ && !updater_->Running()
        && library_->ReloadIfChanged())
        SearchNow();
}
