#pragma once

// Ending the program from outside as a normal close does: kill -TERM, a
// session's logout (SIGHUP) or Ctrl+C in a terminal (SIGINT) ask the event
// loop to end; a second such signal while that end runs ends the process at
// once, as the signal's default does.

#include <QObject>

class QSocketNotifier;

class TEndSignals final : public QObject
{
    Q_OBJECT
public:
    // Catches the signals from now on; at most one object at a time.
    explicit TEndSignals(QObject *parent = nullptr);
    // The signals take their default action again.
    ~TEndSignals() override;
    TEndSignals(const TEndSignals &) = delete;
    TEndSignals &operator=(const TEndSignals &) = delete;

    // The first signal that came (0: none yet).
    int Received() const { return received_; }

signals:
    // Raised in the event loop for the first signal.
    void EndRequested(int signal);

private:
    void readSignal();
    QSocketNotifier *notifier_ = nullptr;
    int received_ = 0;
};
