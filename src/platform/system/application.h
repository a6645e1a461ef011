#pragma once

// The application object: title, executable path, help file, owned windows,
// the standard error display.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// The program-wide application object: title, executable path, help file,
// the windows it owns in creation order, and the standard error display.
class TApplication final
{
public:
    static TApplication &instance();

    QString Title() const { return title_; }
    void SetTitle(const QString &title);

    // Full path of the program file. Tests may point it elsewhere.
    QString ExeName() const;
    void SetExeName(const QString &path) { exeName_ = path; }
    // Directory of the program file, with its trailing separator.
    QString ExeDir() const;

    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString &path) { helpFile_ = path; }

    // Opens the help file at the topic of the given context number.
    // The viewer can be replaced (tests record the calls instead).
    using HelpHandler = std::function<void(const QString &file, int context)>;
    void HelpContext(int context);
    void SetHelpHandler(HelpHandler handler) { helpHandler_ = std::move(handler); }

    // Windows owned by the application object, in creation order.
    void AddForm(QWidget *form);
    void RemoveForm(QWidget *form);
    QList<QWidget *> Forms() const;
    QWidget *MainForm() const;

    // The standard error display: an error box with the message; the program goes on.
    void ShowException(const QString &message);
    using ExceptionHandler = std::function<void(const QString &message)>;
    void SetExceptionHandler(ExceptionHandler handler) { exceptionHandler_ = std::move(handler); }

private:
    TApplication() = default;
    QString title_;
    QString exeName_;
    QString helpFile_;
    HelpHandler helpHandler_;
    ExceptionHandler exceptionHandler_;
    QList<QPointer<QWidget>> forms_;
};

inline TApplication &Application() { return TApplication::instance(); }

// Restricts the text shaper to OpenType shaping, unless the user chose the
// shapers (HB_SHAPER_LIST). The Graphite shaper leaks memory on every text it
// lays out in a font with Graphite tables. Call first thing in main(), before
// any text is laid out.
void RestrictTextShapers();

// The Qt application of the program: an exception that reaches the event
// loop is shown by the standard error display, and the program goes on.
class TZelvarApplication final : public QApplication
{
public:
    TZelvarApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The general-purpose integer every window and control carries (0 by default).
int Tag(const QObject *object);
void SetTag(QObject *object, int tag);
