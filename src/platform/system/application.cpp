// The application object: title, executable path, help file, owned windows,
// the standard error display.
#include "platform/system/application.h"

#include "platform/system/errors.h"

#include "platform/widgets/helpviewer.h"
#include "platform/system/translation.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>
#include <exception>

TApplication &TApplication::instance()
{
    static TApplication app;
    return app;
}

void TApplication::SetTitle(const QString &title)
{
    // Kept for the program's own use (message dialog captions); not handed to
    // Qt, which would append it to every window's caption.
    title_ = title;
}

QString TApplication::ExeName() const
{
    // A path set with SetExeName wins. Otherwise Qt is asked, which needs the QApplication object
    // to exist already.
    if (!exeName_.isEmpty())
        return exeName_;
    return QCoreApplication::applicationFilePath();
}

QString TApplication::ExeDir() const
{
    QString dir = QFileInfo(ExeName()).absolutePath();
    // absolutePath ends in a slash only for the root: "/opt/app/prog" gives "/opt/app" and gets
    // one added, while "/prog" gives "/" and must not become "//".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void TApplication::HelpContext(int context)
{
    if (helpHandler_) {
        helpHandler_(helpFile_, context);
        return;
    }
    ShowHelpTopic(helpFile_, context, ExeDir());
}

void TApplication::AddForm(QWidget *form)
{
    // A window added twice keeps its first place, so the creation order holds.
    if (form && !forms_.contains(form))
        forms_.append(form);
}

void TApplication::RemoveForm(QWidget *form)
{
    forms_.removeAll(form);
}

QList<QWidget *> TApplication::Forms() const
{
    QList<QWidget *> out;
    // The QPointer of a destroyed window turns null but stays in the list. Skipping those entries
    // here makes MainForm the oldest window still alive.
    for (const auto &f : forms_)
        if (f)
            out.append(f.data());
    return out;
}

QWidget *TApplication::MainForm() const
{
    const auto forms = Forms();
    return forms.isEmpty() ? nullptr : forms.first();
}

void TApplication::ShowException(const QString &message)
{
    if (exceptionHandler_) {
        exceptionHandler_(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title_.isEmpty() ? QStringLiteral("Zelvar") : title_, message,
                    QMessageBox::Ok, QApplication::activeWindow());
    // Runs a nested event loop until the box is closed; exceptions thrown by events in it come
    // back through TZelvarApplication::notify.
    box.exec();
}

TZelvarApplication::TZelvarApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TZelvarApplication::notify(QObject *receiver, QEvent *event)
{
    // Exceptions must not travel through Qt's event loop, so they end here. EAbort derives from
    // std::exception by way of Exception, so its handler has to stand first, or a cancelled
    // operation would bring up an error box.
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
        // Silent by its nature.
    } catch (const std::exception &e) {
        Application().ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        Application().ShowException(Tr(QStringLiteral("Unknown error")));
    }
    return false;
}

int Tag(const QObject *object)
{
    // A property never set reads as an invalid QVariant, whose toInt is 0.
    return object ? object->property("Tag").toInt() : 0;
}

void SetTag(QObject *object, int tag)
{
    if (object)
        object->setProperty("Tag", tag);
}

void RestrictTextShapers()
{
    // A variable that is set but empty also counts as the user's choice.
    if (!qEnvironmentVariableIsSet("HB_SHAPER_LIST"))
        qputenv("HB_SHAPER_LIST", "ot,fallback");
}
