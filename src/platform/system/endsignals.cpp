// Ending the program from outside as a normal close does.
#include "platform/system/endsignals.h"

#include <QSocketNotifier>

#include <iterator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int EndSignalNumbers[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only write to a descriptor: the event loop reads the
// signal's number from the other end.
int signalPipe[2] = {-1, -1};
std::atomic<int> signalsCaught{0};
struct sigaction previousActions[std::size(EndSignalNumbers)];
bool caught[std::size(EndSignalNumbers)] = {};

void onEndSignal(int signal)
{
    if (signalsCaught.fetch_add(1) > 0) {
        // A second signal: the default action (ending the process) once this
        // handler returns.
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

} // namespace

TEndSignals::TEndSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    signalsCaught = 0;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TEndSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(EndSignalNumbers); ++i) {
        // A signal ignored from the start (nohup) stays ignored.
        struct sigaction &previous = previousActions[i];
        caught[i] = ::sigaction(EndSignalNumbers[i], nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN
                    && ::sigaction(EndSignalNumbers[i], &action, nullptr) == 0;
    }
}

TEndSignals::~TEndSignals()
{
    for (std::size_t i = 0; i < std::size(EndSignalNumbers); ++i)
        if (caught[i]) {
            ::sigaction(EndSignalNumbers[i], &previousActions[i], nullptr);
            caught[i] = false;
        }
    delete notifier_;
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TEndSignals::readSignal()
{
    unsigned char number = 0;
    while (::read(signalPipe[0], &number, 1) == 1)
        if (received_ == 0) {
            received_ = number;
            emit EndRequested(number);
        }
}
