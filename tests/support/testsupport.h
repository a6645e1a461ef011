#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

class QDialog;
class QWidget;

// The whole content of a file; empty when it cannot be read.
QByteArray ReadTestFile(const QString &path);

// Texts in test failures as text, not as lists of characters.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(QChar c, std::ostream *os)
{
    *os << '\'' << QString(c).toStdString() << '\'';
}

// A fresh temporary directory for one test, removed at the end. It also
// points the program's directories there: the executable's directory
// (settings, Temp.FOT, help; marked as one that keeps its files, as the
// build tree is) and the user's data and config directories (font
// directory), so that no test touches the real ones.
class TestSandbox
{
public:
    TestSandbox();
    ~TestSandbox();
    TestSandbox(const TestSandbox &) = delete;
    TestSandbox &operator=(const TestSandbox &) = delete;

    QString path() const { return dir_.path(); }
    // path() + "/" + name
    QString file(const QString &name) const;
    // The executable's stand-in directory (with trailing "/").
    QString exeDir() const;
    // Writes bytes to a file below path(); creates parent directories.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir dir_;
    QByteArray oldData_, oldConfig_;
    bool hadData_, hadConfig_;
    QString oldExe_;
};

// Path of a font file the setup installs (DejaVu, Liberation); empty when missing.
QString SystemFontFile(const QString &fileName);

// Runs action on the next modal dialog once it is up. A dialog the action
// leaves open is then ended with -1, so that a fault fails the test instead
// of blocking it.
void OnModal(std::function<void(QDialog *)> action);

// The controls of a window without an accessible name of their own, each as
// "class objectName". A control is a widget that takes the focus or a
// button, spin box, combo box or list; the parts of such a control (a spin
// box's edit, a list's header and scroll bars) are named by the control.
QStringList ControlsWithoutAccessibleName(const QWidget *window);
