#pragma once

// The window of the fonts Zelvar installed: newest first with family and
// style; the picked ones are taken back (their files go to the trash).

#include "installs/installlog.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class TFormInstalledByZelvar final : public QDialog
{
    Q_OBJECT
public:
    // fontsDir: the font folder Zelvar installs into; only files in it are
    // taken back.
    explicit TFormInstalledByZelvar(QWidget *parent = nullptr, const QString &logPath = TInstallLog::DefaultPath(),
                                    const QString &fontsDir = DefaultFontsDir());
    // The user's font folder, as the main window installs into it.
    static QString DefaultFontsDir();

    // Controls: the list (one row per logged install in the font folder,
    // newest first: family, style, installed at, file), the problems with the
    // log (LabelProblems: one problem, or how many there are; TextProblems:
    // the list of them, scrolling, when there are several), and the buttons.
    QTreeWidget *ListInstalled = nullptr;
    QLabel *LabelProblems = nullptr;
    QPlainTextEdit *TextProblems = nullptr;
    QPushButton *ButtonRemove = nullptr;
    QPushButton *ButtonClose = nullptr;

    // Reads the log again and fills the list.
    void Reload();
    // Takes back the picked installs: each file that still holds the logged
    // bytes goes to the trash and leaves the log; the others stay, and the
    // window says why. Applications are told that the fonts changed.
    void ButtonRemoveClick();

    // The installs taken back since the window opened (their entries).
    const QList<TInstallLogEntry> &Removed() const { return removed_; }
    // What the last removal could not do, one line per file ("" when all went).
    const QString &RemoveProblems() const { return removeProblems_; }

private:
    void showProblems(const QStringList &problems);
    // Keeps the window within the screen's free area.
    void fitScreen();

    TInstallLog log_;
    QString fontsDir_;
    QList<TInstallLogEntry> shown_; // in the list's order
    QList<TInstallLogEntry> removed_;
    QString removeProblems_;
};
