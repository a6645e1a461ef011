#pragma once

// The font library window: every face of the folders the user added and of
// the installed fonts, searched with one field (the library's query language)
// and filter controls that write into it, each face's name drawn in the face
// itself. The index is brought up to date on a thread of its own when the
// window opens, when its folders change and now and then (network folders
// tell no changes); faces show up as they are read.

#include "library/library.h"
#include "library/query.h"
#include "library/librarysearch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class TFaceDelegate;
class TFaceListModel;
class TLibraryUpdater;

class TFormLibrary final : public QWidget
{
    Q_OBJECT
public:
    explicit TFormLibrary(const TLibraryPaths &paths = TLibraryPaths::ForUser(), QWidget *parent = nullptr);
    ~TFormLibrary() override;

    // Where the installed fonts' files come from (asked on the updating
    // thread); fontconfig's list unless set. Set before the window shows.
    void SetInstalledFiles(std::function<QStringList()> source);

    // Starts bringing the index up to date (another follows one under way).
    void UpdateIndex();
    bool Updating() const;
    // Adds or removes a library folder and updates; the reason when it
    // cannot ("" when done).
    QString AddFolder(const QString &dir);
    QString RemoveFolder(const QString &dir);

    TLibrary &Library() { return *library_; }
    const TFaceListModel *Model() const { return model_; }
    // The face of the current row; null when none.
    const TFaceRecord *CurrentFace() const;
    // Makes a row current (as a click does).
    void SetCurrentRow(int row);
    // How many faces the list has drawn from their files so far.
    int FacesLoaded() const;

    // Controls, for the layout and for tests.
    QLabel *LabelNotices = nullptr;
    QLineEdit *EditSearch = nullptr;
    QLabel *LabelQueryError = nullptr;
    QComboBox *ComboLanguage = nullptr;
    QCheckBox *CheckNearMiss = nullptr;
    QLineEdit *EditScript = nullptr;
    QLineEdit *EditFeature = nullptr;
    QLineEdit *EditAxis = nullptr;
    QComboBox *ComboKind = nullptr;
    QCheckBox *CheckVariable = nullptr;
    QCheckBox *CheckStatic = nullptr;
    QCheckBox *CheckMono = nullptr;
    QCheckBox *CheckColour = nullptr;
    QCheckBox *CheckInstalled = nullptr;
    QCheckBox *CheckMissing = nullptr;
    QCheckBox *CheckDuplicate = nullptr;
    QCheckBox *CheckBroken = nullptr;
    QLabel *LabelCount = nullptr;
    QComboBox *ComboSort = nullptr;
    QListView *ListFaces = nullptr;
    QListWidget *ListFolders = nullptr;
    QPushButton *ButtonAddFolder = nullptr;
    QPushButton *ButtonRemoveFolder = nullptr;
    QPushButton *ButtonInspect = nullptr;
    QPushButton *ButtonCompare = nullptr;
    QPushButton *ButtonInstall = nullptr;
    QPushButton *ButtonShowInFolder = nullptr;
    QProgressBar *ProgressIndex = nullptr;
    QLabel *LabelProgress = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QMenu *MenuFace = nullptr;

    // How long the window waits for typing to pause before searching, for
    // folders to settle before updating, and between updates (ms).
    static constexpr int SearchDelay = 150;
    static constexpr int ChangeDelay = 1000;
    static constexpr int UpdateInterval = 60000;

signals:
    // The current result changed to this face of this file (not told for a
    // face whose file is missing or broken).
    void FacePicked(const QString &path, int faceIndex);
    void InspectRequested(const QString &path, int faceIndex);
    void CompareRequested(const QString &path, int faceIndex);
    // The main window checks what is installed of the face before installing.
    void InstallRequested(const QString &path, int faceIndex);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A folder added or removed through the library, then the index brought
    // up to date; "" or why not.
    QString ChangeFolders(QString (TLibrary::*change)(const QString &), const QString &dir);
    struct FilterBox
    {
        QCheckBox *box;
        QString keyword;
    };

    void CreateControls();
    QWidget *CreateFilters();
    void OpenLibrary();
    // The search: the field read, the faces found and listed; a query that
    // cannot be read is told and leaves the last results.
    void SearchNow();
    void ShowResults(const QList<TFaceRecord> &faces, QList<int> found);
    void StopSearches(bool wait);
    // The filter controls follow the field's text.
    void ShowQueryInControls(const TQuery &query);
    void SetFieldText(const QString &text);
    void KeywordToggled(const QString &keyword, bool on);
    void LanguageChosen();
    void TagEdited(QLineEdit *edit, const QString &filter);
    void KindChosen();
    void CurrentChanged();
    void ActOnCurrent(void (TFormLibrary::*signal)(const QString &, int));
    void ShowInFolder();
    void ShowFolders();
    void ChooseFolderToAdd();
    void RemoveChosenFolder();
    void ApplyStored();
    void UpdateProgress(int done, int total, double secondsLeft);
    void UpdateFinished(bool cancelled, const QStringList &notices, const QStringList &watchFolders);
    void ShowNotices();
    void WatchFolders(const QStringList &folders);
    void EnableActions();

    TLibraryPaths paths_;
    std::unique_ptr<TLibrary> library_;
    TLibraryUpdater *updater_ = nullptr;
    TFaceListModel *model_ = nullptr;
    TFaceDelegate *delegate_ = nullptr;
    QList<FilterBox> filterBoxes_;
    QTimer *searchTimer_ = nullptr;
    QTimer *changeTimer_ = nullptr;
    QTimer *periodicTimer_ = nullptr;
    QTimer *applyTimer_ = nullptr;
    QFileSystemWatcher *watcher_ = nullptr;
    QStringList openNotices_, updateNotices_;
    QList<qint64> pendingChanged_, pendingRemoved_;
    TQuery query_;
    bool fromField_ = false; // the controls are being set from the field
    bool opened_ = false;
    qint64 pickedFace_ = -1;
    QString statusText_;
    // Searches that shape text (has:) run on threads of their own; the next
    // search cancels them.
    struct SearchThread
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> cancel, done;
    };
    std::vector<SearchThread> searches_;
    int searchSerial_ = 0;
};
