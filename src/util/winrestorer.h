#pragma once

// Window placement persistence: windows saved and restored by class.

#include <QObject>
#include <QString>
#include <cstdint>

class QWidget;

// Records where the application's windows were and how they were shown, one
// section per window class, and puts them back at the next start when the
// screen has the same width. Windows whose Tag() is not 0 take no part.
// The operations are invocable by name.
class TWinRestorer final : public QObject
{
    Q_OBJECT
public:
    // An empty name selects the default file: the executable's name with the
    // extension ".INI", in the directory of the settings files.
    explicit TWinRestorer(const QString &fileName = QString());

    const QString &FileName() const { return FileName_; }
    std::int32_t OffsetX() const { return OffsetX_; }
    std::int32_t OffsetY() const { return OffsetY_; }

    // The writes raise the settings file's Exception, which is passed on.
    Q_INVOKABLE void SaveWin(QWidget *window);
    Q_INVOKABLE void RestoreWin(QWidget *window);
    Q_INVOKABLE void RestoreAllWindows();
    Q_INVOKABLE void SaveAllWindows();

    // The default placement file for an executable path.
    static QString DefaultFileName();

private:
    QString FileName_;
    std::int32_t OffsetX_ = 0; // pixels
    std::int32_t OffsetY_ = 0; // pixels
};
