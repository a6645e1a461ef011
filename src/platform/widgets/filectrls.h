#pragma once

// The drive selector, directory list and file list, bound to each other.

#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;
class TDirectoryListBox;
class TFileListBox;

// The drive selector: one entry per mounted volume, shown by its mount point.
// A path's drive is the mount point that holds it; "/" stands for "C:\".
class TDriveComboBox final : public QComboBox
{
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget *parent = nullptr);

    QString Drive() const { return drive_; }
    // Selects the drive that holds Path and passes it to the directory list.
    void SetDrive(const QString &path);
    void SetDirList(TDirectoryListBox *list) { dirList_ = list; }

    // The mount point that holds a path ("/" at least).
    static QString DriveOf(const QString &path);

signals:
    void Change();

private:
    void fill();
    void pick(int index);
    QString drive_;
    QStringList mounts_;
    TDirectoryListBox *dirList_ = nullptr;
};

// The directory list: the path from the root down to the current directory,
// then its subdirectories. Double-click (or Enter) opens an entry.
class TDirectoryListBox final : public QListWidget
{
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget *parent = nullptr);

    // The current directory, without a trailing separator except for "/".
    QString Directory() const { return directory_; }
    // Changes to Dir (made absolute and clean); the file list follows. Returns
    // false and stays where it was when Dir cannot be listed.
    bool SetDirectory(const QString &dir);
    void SetFileList(TFileListBox *list) { fileList_ = list; }

signals:
    void Change();
    // The user opened an entry whose folder cannot be read; the list stays.
    void CannotOpen(const QString &dir);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(QListWidgetItem *item);
    QString directory_;
    TFileListBox *fileList_ = nullptr;
    QIcon dirIcon_;
};

// The file list of one directory: normal files matching the mask (letter case
// blind, as "*.TTF" lists a.ttf and B.TTF; several patterns separated by
// ";"), no directories, no dot files. It follows changes of the directory on
// disk.
// Notifications: a user selection raises Click, then Change only when the
// selected index differs from the one reported at the previous Change; every
// re-read of the contents raises Change.
class TFileListBox final : public QListWidget
{
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);

    QString Mask() const { return mask_; }
    void SetMask(const QString &mask);
    QString Directory() const { return directory_; }
    void SetDirectory(const QString &dir);

    // The selected entry (-1: none), not the row the keyboard cursor is on.
    int ItemIndex() const;
    // Selects an entry without raising Click (-1: none).
    void SetItemIndex(int index);
    // Full path of the selected file, or an empty text.
    QString FileName() const;

    // Re-reads the directory.
    void Update();
    // Selects an entry and raises the notifications of a user's click on it.
    void ClickItem(int index);
    // The number of files of the directory that the mask (patterns
    // separated by ";") would list.
    int CountFiles(const QString &mask) const;
    // Whether a file name matches a mask, as the list matches it.
    static bool MatchesMask(const QString &name, const QString &mask);

    // How long the list waits after a change on disk before it re-reads the
    // directory, so that a burst of changes costs one re-read.
    static constexpr int FollowDelayMs = 150;

signals:
    void Click();
    void Change();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void click();
    void change();
    void fill(const QStringList &names, const QString &keep);
    // Re-reads the directory after a change on disk when its listed files
    // changed, keeping the selected file selected.
    void followDisk();
    QString directory_;
    QString mask_ = QStringLiteral("*.*");
    int lastSel_ = -1;
    QFileSystemWatcher *watcher_ = nullptr;
    QTimer *followTimer_ = nullptr;
};
