#pragma once

// The window shown while the program waits for work it does in steps (a
// copy, another process's lock): what it waits for, a gauge when there is
// progress to show, and Cancel.

#include "platform/system/progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QPushButton;
class TGauge;

// A modal window over a piece of work that runs in steps on the window
// thread: between the steps Pump() lets the windows paint and the Cancel
// button be clicked, so that nothing freezes meanwhile. As a progress
// display it shows the fraction on its gauge and stops the work once Cancel
// was clicked (or the window closed, or Escape pressed).
class TWaitDialog final : public QDialog, public TProgressDisplay
{
    Q_OBJECT
public:
    // withGauge: a gauge shows the progress; otherwise the text alone.
    TWaitDialog(QWidget *parent, const QString &title, const QString &text, bool withGauge);

    // Shows the window (at the first call) and handles the events that came
    // since the last (at most every 20 ms: a copy calls it per block).
    void Pump();
    bool Cancelled() const { return cancelled_; }

    void ShowFraction(double done) override;
    bool GoOn() override;

public slots:
    // Escape and the close box cancel as the button does; the owner closes it.
    void reject() override;

private:
    QLabel *text_ = nullptr;
    TGauge *gauge_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QElapsedTimer sincePump_;
    bool cancelled_ = false;
};
