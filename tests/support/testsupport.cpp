/*
 * Isolates tests from the user's files and gets them past what would stall them. A sandbox saves
 * two environment variables and the executable name, points them into its temporary directory and
 * puts them back at the end; the environment is shared by the whole process, so nested sandboxes
 * must end in reverse order. OnModal has to be called before the code that opens the dialog, since
 * its timer runs in that dialog's event loop.
 */
#include "support/testsupport.h"

#include "platform/system/application.h"
#include "platform/system/paths.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

TestSandbox::TestSandbox()
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so these flags
    // decide between restoring and unsetting.
    hadData_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    oldData_ = qgetenv("XDG_DATA_HOME");
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    oldExe_ = Application().ExeName();
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("bin"));
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path() + QStringLiteral("/config")));
    Application().SetExeName(dir_.path() + QStringLiteral("/bin/zelvar"));
    // Like the build tree: the program keeps its files beside itself.
    write(QStringLiteral("bin/") + PortableMarkerName(), QByteArray());
}

TestSandbox::~TestSandbox()
{
    if (hadData_) qputenv("XDG_DATA_HOME", oldData_); else qunsetenv("XDG_DATA_HOME");
    if (hadConfig_) qputenv("XDG_CONFIG_HOME", oldConfig_); else qunsetenv("XDG_CONFIG_HOME");
    Application().SetExeName(oldExe_);
    // Make everything removable again (tests make read-only directories).
    QDirIterator it(dir_.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    // dir_ removes the tree in its own destructor, which runs after this body, so the permissions
    // are back in time.
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TestSandbox::file(const QString &name) const
{
    return dir_.path() + QLatin1Char('/') + name;
}

QString TestSandbox::exeDir() const
{
    return dir_.path() + QStringLiteral("/bin/");
}

QString TestSandbox::write(const QString &name, const QByteArray &bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return p;
}

QString SystemFontFile(const QString &fileName)
{
    // The truetype folder is searched first, so its copy wins over one of the same name elsewhere.
    static const char *roots[] = {"/usr/share/fonts/truetype", "/usr/share/fonts"};
    for (const char *root : roots) {
        QDirIterator it(QString::fromLatin1(root), {fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return it.next();
    }
    return {};
}

void OnModal(std::function<void(QDialog *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the action, which may run an event loop of its own; another tick there
        // would start the action again.
        timer->stop();
        timer->deleteLater();
        action(dialog);
        // The check is queued and the dialog may be gone by then, hence the guarded pointer. The
        // result -1 is neither Rejected (0) nor Accepted (1).
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, [guard] {
            if (guard && guard->isVisible())
                guard->done(-1);
        });
    });
    timer->start();
}

QByteArray ReadTestFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList ControlsWithoutAccessibleName(const QWidget *window)
{
    const auto isComposite = [](const QWidget *w) {
        return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
               || qobject_cast<const QAbstractItemView *>(w);
    };
    QStringList unnamed;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (qobject_cast<const QScrollBar *>(w) || w->isWindow())
            continue;
        bool part = false;
        // The walk ends below window, so a window that is itself composite does not turn all its
        // children into parts.
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            part = part || isComposite(p);
        const bool control = w->focusPolicy() != Qt::NoFocus || isComposite(w) || qobject_cast<const QAbstractButton *>(w);
        if (control && !part && w->accessibleName().isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
    }
    return unnamed;
}
