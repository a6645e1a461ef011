// The drive selector, directory list and file list, bound to each other.
#include "platform/widgets/filectrls.h"

#include "platform/system/filenames.h"
#include "platform/widgets/listrows.h"
#include "platform/widgets/resourceimages.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>
#include <vector>

// ---- drive selector ---------------------------------------------------------

TDriveComboBox::TDriveComboBox(QWidget *parent)
    : QComboBox(parent)
{
    fill();
    connect(this, &QComboBox::activated, this, &TDriveComboBox::pick);
}

void TDriveComboBox::fill()
{
    mounts_.clear();
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            mounts_.append(s.rootPath());
    if (!mounts_.contains(QStringLiteral("/")))
        mounts_.append(QStringLiteral("/"));
    std::sort(mounts_.begin(), mounts_.end());
    mounts_.removeDuplicates();
    addItems(mounts_);
}

QString TDriveComboBox::DriveOf(const QString &path)
{
    const QString abs = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString best = QStringLiteral("/");
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        const QString root = s.rootPath();
        if ((abs == root || abs.startsWith(root.endsWith('/') ? root : root + QLatin1Char('/')))
            && root.size() > best.size())
            best = root;
    }
    return best;
}

void TDriveComboBox::SetDrive(const QString &path)
{
    const QString drive = DriveOf(path);
    if (!mounts_.contains(drive)) {
        mounts_.append(drive);
        addItem(drive);
    }
    const bool changed = drive != drive_;
    drive_ = drive;
    setCurrentIndex(int(mounts_.indexOf(drive)));
    if (changed) {
        if (dirList_ && !dirList_->Directory().startsWith(drive))
            dirList_->SetDirectory(drive);
        emit Change();
    }
}

void TDriveComboBox::pick(int index)
{
    if (index < 0 || index >= mounts_.size())
        return;
    const QString drive = mounts_.at(index);
    if (drive == drive_)
        return;
    drive_ = drive;
    if (dirList_)
        dirList_->SetDirectory(drive);
    emit Change();
}

// ---- directory list ---------------------------------------------------------

namespace {

// The subdirectories of dir (after symbolic links), sorted letter case blind,
// hidden ones (the user's own font folder is one) after the others; false
// when dir cannot be listed. Read by their bytes,
// so that names that are no UTF-8 are listed too.
bool ListSubdirectories(const QString &dir, QStringList &subdirs)
{
    if (!EntriesIn(dir, TEntryKind::Directory, subdirs))
        return false;
    std::sort(subdirs.begin(), subdirs.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    std::stable_partition(subdirs.begin(), subdirs.end(),
                          [](const QString &name) { return !name.startsWith(QLatin1Char('.')); });
    return true;
}

// The folder picture of the directory list. The icon theme is asked only when
// the desktop names one. Without one Qt's theme name is the bare "hicolor"
// base theme, which has no folder picture: the search through its index (some
// milliseconds at start-up) ends in the style's own picture, which is then
// taken directly, in the sizes the list draws.
QIcon folderIcon(const QStyle *style)
{
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        return style->standardIcon(QStyle::SP_DirIcon);
    QIcon icon;
    for (int size : {16, 32}) {
        const QPixmap picture =
            LoadPicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/dirclosed-%1.png").arg(size));
        if (!picture.isNull())
            icon.addPixmap(picture);
    }
    return icon.isNull() ? style->standardIcon(QStyle::SP_DirIcon) : icon;
}

constexpr int DepthRole = Qt::UserRole + 1;


} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent)
{
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    // The indentation is drawn, no part of the entry's text, so that typing a
    // name finds it.
    SetListRowHeight(this, 16, DepthRole);
    connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::open);
}

bool TDirectoryListBox::SetDirectory(const QString &dir)
{
    const QString abs = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QStringList subdirs;
    if (!ListSubdirectories(abs, subdirs))
        return false;

    clear();
    // The path from the root down, each level indented by one step.
    QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    // The style reads and decodes its icon images on every request: fetch
    // the folder icon once and share it between all entries.
    if (dirIcon_.isNull())
        dirIcon_ = folderIcon(style());
    auto add = [this](const QString &text, const QString &target, int depth) {
        auto *item = new QListWidgetItem(DisplayFileName(text), this);
        item->setData(Qt::UserRole, target);
        item->setData(DepthRole, depth);
        item->setIcon(dirIcon_);
        return item;
    };
    QListWidgetItem *current = add(QStringLiteral("/"), path, 0);
    int depth = 1;
    for (const QString &p : parts) {
        path = path == QStringLiteral("/") ? path + p : path + QLatin1Char('/') + p;
        current = add(p, path, depth++);
    }
    for (const QString &s : subdirs)
        add(s, abs == QStringLiteral("/") ? abs + s : abs + QLatin1Char('/') + s, depth);
    setCurrentItem(current);

    const bool changed = abs != directory_;
    directory_ = abs;
    if (fileList_)
        fileList_->SetDirectory(abs);
    if (changed)
        emit Change();
    return true;
}

void TDirectoryListBox::open(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString target = item->data(Qt::UserRole).toString();
    if (!SetDirectory(target))
        emit CannotOpen(target);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- file list --------------------------------------------------------------

namespace {

// The case-folded form of a file name; plain ASCII names (the usual case)
// are folded directly, which is much cheaper than the general folding.
QString foldedName(const QString &name)
{
    QString folded(name.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c >= 0x80)
            return name.toCaseFolded();
        out[i] = QChar(c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c);
    }
    return folded;
}

// A mask of "*" and "?", matched letter case blind. The usual "*.ext"
// needs no pattern machine: it is a case-blind test of the name's end, which
// keeps large directories quick to list.
class MaskMatcher
{
public:
    explicit MaskMatcher(const QString &mask)
    {
        const QString rest = mask.mid(1);
        simple_ = mask.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*'))
                  && !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('['))
                  && !rest.contains(QLatin1Char('\\')) && !rest.contains(QLatin1Char('/'));
        if (simple_) {
            suffix_ = rest;
            asciiSuffix_ = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.unicode() < 0x80; });
        }
        else
            re_ = QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    }
    // A quick test on the raw bytes of a name (file names are UTF-8): false
    // only when the name cannot match, so that most other files are never
    // decoded.
    bool mayMatch(const char *name, std::size_t length) const
    {
        if (!simple_ || !asciiSuffix_)
            return true;
        const qsizetype n = suffix_.size();
        if (qsizetype(length) < n)
            return false;
        const char *tail = name + length - n;
        for (qsizetype i = 0; i < n; ++i) {
            char a = tail[i], b = char(suffix_.at(i).unicode());
            if (a >= 'A' && a <= 'Z')
                a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z')
                b = char(b - 'A' + 'a');
            if (a != b)
                return false;
        }
        return true;
    }
    bool matches(const QString &name) const
    {
        return simple_ ? name.endsWith(suffix_, Qt::CaseInsensitive) : re_.match(name).hasMatch();
    }

private:
    bool simple_ = false;
    bool asciiSuffix_ = false;
    QString suffix_;
    QRegularExpression re_;
};

// A mask of one or more patterns separated by ";" ("*.ttf;*.otf"): a name
// matches when any of them matches.
class MultiMaskMatcher
{
public:
    explicit MultiMaskMatcher(const QString &mask)
    {
        for (const QString &part : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            parts_.emplace_back(part.trimmed());
        if (parts_.empty())
            parts_.emplace_back(mask);
    }
    bool mayMatch(const char *name, std::size_t length) const
    {
        return std::any_of(parts_.begin(), parts_.end(),
                           [&](const MaskMatcher &m) { return m.mayMatch(name, length); });
    }
    bool matches(const QString &name) const
    {
        return std::any_of(parts_.begin(), parts_.end(), [&](const MaskMatcher &m) { return m.matches(name); });
    }

private:
    std::vector<MaskMatcher> parts_;
};

// The names of the regular files (or links to them) of a directory that
// match the mask, unsorted; dot files are left out. ok is false when the
// directory cannot be read.
QStringList matchingFiles(const QString &directory, const QString &maskText, bool *ok = nullptr)
{
    const MultiMaskMatcher mask(maskText);
    QStringList names;
    // Hidden files are never listed; the mask is tried on the raw bytes
    // first, so that most names are not decoded at all.
    const bool listed = EntriesIn(directory, TEntryKind::RegularFile, names, [&mask](const char *name, size_t length) {
        return name[0] != '.' && mask.mayMatch(name, length);
    });
    if (ok)
        *ok = listed;
    names.removeIf([&mask](const QString &name) { return !mask.matches(name); });
    return names;
}

} // namespace

TFileListBox::TFileListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    SetListRowHeight(this, 13);
}

void TFileListBox::SetMask(const QString &mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    Update();
}

void TFileListBox::SetDirectory(const QString &dir)
{
    if (dir != directory_) {
        // The shown directory is watched, so that files saved into it or
        // removed from it show at once.
        if (!watcher_) {
            watcher_ = new QFileSystemWatcher(this);
            // The wait runs from the first change of a burst and is not restarted
            // by later ones: a steady stream of changes still shows in time.
            connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
                if (!followTimer_->isActive())
                    followTimer_->start();
            });
            followTimer_ = new QTimer(this);
            followTimer_->setSingleShot(true);
            followTimer_->setInterval(FollowDelayMs);
            connect(followTimer_, &QTimer::timeout, this, &TFileListBox::followDisk);
        }
        if (!directory_.isEmpty())
            watcher_->removePath(directory_);
        if (!dir.isEmpty())
            watcher_->addPath(dir);
    }
    directory_ = dir;
    Update();
}

namespace {

// Sorted letter case blind, ties in code order. The folded forms are made
// once per name rather than in every comparison.
void sortNames(QStringList &names)
{
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString &n : std::as_const(names))
        keyed.emplace_back(foldedName(n), n);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].second);
}

// The real name of a file list entry: kept beside the shown one when the
// two differ.
QString realName(const QListWidgetItem *item)
{
    const QVariant kept = item->data(Qt::UserRole);
    return kept.isValid() ? kept.toString() : item->text();
}

} // namespace

void TFileListBox::Update()
{
    // One pass over the directory: regular files (or links to them) whose
    // name matches the mask; dot files are hidden.
    QStringList names = matchingFiles(directory_, mask_);
    sortNames(names);
    fill(names, QString());
}

void TFileListBox::fill(const QStringList &names, const QString &keep)
{
    setUpdatesEnabled(false);
    blockSignals(true);
    clear();
    // Each entry shows its name (bytes that are no UTF-8 as U+FFFD); one
    // shown otherwise than it is keeps the real one for FileName. The shown
    // names go in at once: one insertion of a row at a time costs the view
    // an update for each.
    QStringList shown;
    shown.reserve(names.size());
    for (const QString &name : std::as_const(names))
        shown.append(DisplayFileName(name));
    addItems(shown);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (shown.at(i) != names.at(i))
            item(int(i))->setData(Qt::UserRole, names.at(i));
    const int row = keep.isEmpty() ? -1 : int(names.indexOf(keep));
    setCurrentRow(row);
    if (row < 0)
        clearSelection();
    blockSignals(false);
    setUpdatesEnabled(true);
    change();
}

void TFileListBox::followDisk()
{
    QStringList names = matchingFiles(directory_, mask_);
    sortNames(names);
    QStringList shown;
    shown.reserve(count());
    for (int i = 0; i < count(); ++i)
        shown.append(realName(item(i)));
    if (names == shown)
        return;
    // The selected file stays selected while it is there.
    const int selected = ItemIndex();
    fill(names, selected >= 0 ? realName(item(selected)) : QString());
}

int TFileListBox::CountFiles(const QString &mask) const
{
    return int(matchingFiles(directory_, mask).size());
}

bool TFileListBox::MatchesMask(const QString &name, const QString &mask)
{
    return MultiMaskMatcher(mask).matches(name);
}

void TFileListBox::ClickItem(int index)
{
    if (index < 0 || index >= count())
        return;
    setCurrentRow(index);
    click();
}

int TFileListBox::ItemIndex() const
{
    // The selected entry: the keyboard's current row may lie on an entry
    // that is not selected (focus entering the list puts it on the first).
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TFileListBox::SetItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

QString TFileListBox::FileName() const
{
    const int index = ItemIndex();
    const QListWidgetItem *item = index >= 0 ? this->item(index) : nullptr;
    if (!item)
        return {};
    const QString name = realName(item);
    return directory_ == QStringLiteral("/") ? directory_ + name : directory_ + QLatin1Char('/') + name;
}

void TFileListBox::click()
{
    emit Click();
    if (ItemIndex() != lastSel_)
        change();
}

void TFileListBox::change()
{
    lastSel_ = ItemIndex();
    emit Change();
}

void TFileListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        click();
}

void TFileListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = ItemIndex();
    // With nothing selected, the first arrow key selects the entry the
    // keyboard is on (the first, once the list has the focus), rather than
    // passing over it.
    if (before < 0 && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::NoModifier
        && currentRow() >= 0) {
        setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
        click();
        return;
    }
    QListWidget::keyPressEvent(event);
    if (ItemIndex() != before)
        click();
}
