#pragma once

// The About window.

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TQvLbl;

// The holder named after the year, and the contact addresses of the links.
inline const QString HolderName = QStringLiteral("Zelvar developers");
inline const QString ContactMailAddress = QStringLiteral("zelvar@example.org");
// Short enough to fit the window in its link font; opened as a web address.
inline const QString WebAddress = QStringLiteral("zelvar.example.org");

// The About window: program name and version, the year of the program file,
// the mail and web links. Created once, after the main window (it reads
// ProgramVersion then), when first wanted; shown modally, centred over the
// active window.
class TFormAbout2 final : public QDialog
{
    Q_OBJECT

public:
    explicit TFormAbout2(QWidget *owner = nullptr);
    ~TFormAbout2() override;

    // Shows the window modally; returns its modal result.
    int ShowModal();

    QLabel *Image2;
    QLabel *LabelCopyR;
    TQvLbl *QvLblMail;
    QLabel *LabelInfo;
    TQvLbl *QvLbl1;
    QPushButton *BitBtn1;

protected:
    void FormCreate();
    void FormShow();

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The About window of the program, while it exists.
extern TFormAbout2 *FormAbout2;

// The file's last-write time in local time, at the two-second resolution of
// packed file dates. Invalid when the file cannot be found.
QDateTime FileDateOf(const QString &path);

// Re-fits every self-sizing label of the window to its present caption.
void RefitAutoSizeLabels(QWidget *window);
