#include "platform/widgets/filectrls.h"

#include "platform/widgets/listrows.h"
#include "platform/widgets/resourceimages.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStorageInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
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
    clear();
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

} // namespace

TDirectoryListBox::TDirectoryListBox(QWidget *parent)
    : QListWidget(parent)
{
    setIconSize(QSize(16, 16));
    setUniformItemSizes(true);
    SetListRowHeight(this, 16);
    connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::open);
}

bool TDirectoryListBox::SetDirectory(const QString &dir)
{
    const QString abs = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    QDir d(abs);
    if (!d.exists() || !d.isReadable())
        return false;
    const QStringList subdirs = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    clear();
    // The path from the root down, each level indented by one step.
    QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    // The style reads and decodes its icon images on every request: fetch
    // the folder icon once and share it between all entries.
    if (dirIcon_.isNull())
        dirIcon_ = folderIcon(style());
    auto add = [this](const QString &text, const QString &target, int depth) {
        auto *item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + text, this);
        item->setData(Qt::UserRole, target);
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
    if (item)
        SetDirectory(item->data(Qt::UserRole).toString());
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

// A mask of "*" and "?", matched letter case blind. The usual "*.ext"
// needs no pattern machine: it is a case-blind test of the name's end, which
// keeps large directories quick to list.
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
    directory_ = dir;
    Update();
}

void TFileListBox::Update()
{
    // One pass over the directory: regular files (or links to them) whose
    // name matches the mask; dot files are hidden.
    QStringList names;
    const MaskMatcher mask(mask_);
    const QByteArray path = QFile::encodeName(directory_);
    if (DIR *d = ::opendir(path.constData())) {
        while (const dirent *e = ::readdir(d)) {
            if (e->d_name[0] == '.' || !mask.mayMatch(e->d_name, std::strlen(e->d_name)))
                continue;
            const QString name = QFile::decodeName(e->d_name);
            if (!mask.matches(name))
                continue;
            bool regular = e->d_type == DT_REG;
            if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
                struct stat st {};
                regular = ::stat((path + '/' + e->d_name).constData(), &st) == 0 && S_ISREG(st.st_mode);
            }
            if (regular)
                names.append(name);
        }
        ::closedir(d);
    }
    // Sorted letter case blind, ties in code order. The folded forms are made
    // once per name rather than in every comparison.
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
    setUpdatesEnabled(false);
    blockSignals(true);
    clear();
    addItems(names);
    setCurrentRow(-1);
    blockSignals(false);
    setUpdatesEnabled(true);
    change();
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
    return directory_ == QStringLiteral("/") ? directory_ + item->text()
                                             : directory_ + QLatin1Char('/') + item->text();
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
    QListWidget::keyPressEvent(event);
    if (ItemIndex() != before)
        click();
}
