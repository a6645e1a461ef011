/*
 * Runs test code in forked processes, so that size limits, dropped capabilities and held locks
 * stay out of the test process. RunInChild forks and waits in one call; Spawn and WaitFor split
 * that in two, and TLockHolder builds on them. Its process reports over one pipe that it holds the
 * lock, then waits on a second pipe until Release closes it.
 */
#include "support/childprocess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <utility>

int RunInChild(const std::function<int()> &fn)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    // _exit ends the child without running the exit handlers and static destructors it inherited.
    // The exit status keeps only the low 8 bits, so a result of 256 would arrive as 0.
    if (pid == 0) {
        int rc = 255;
        try {
            rc = fn();
        } catch (...) {
            rc = 254;
        }
        ::_exit(rc);
    }
    int status = 0;
    // A signal can interrupt the wait. Without the retry, status would stay 0 and read as a
    // successful exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LimitFileSize(std::uint64_t bytes)
{
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

bool ObeyFilePermissions()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capability bits over two 32-bit words: CAP_DAC_OVERRIDE is 1, so it is
    // bit 1 of word 0.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned drop[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (unsigned cap : drop)
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool ReadOnlyDirWorks(const QString &dir)
{
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray probe = QFile::encodeName(dir + QStringLiteral("/probe"));
    const int rc = RunInChild([&] {
        if (!ObeyFilePermissions())
            return 1;
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            return 1;
        }
        return 0;
    });
    return rc == 0;
}

QStringList EntriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

pid_t Spawn(const std::function<int()> &fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 255;
        try {
            rc = fn();
        } catch (...) {
        }
        ::_exit(rc);
    }
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray BigSettingsFile(int lines)
{
    QByteArray bytes = "[options]\ndir=/\n[text]\n";
    for (int i = 0; i < lines; ++i)
        bytes += "l" + QByteArray::number(i) + "=The quick brown fox jumps over the lazy dog.\n";
    return bytes;
}

TLockHolder::TLockHolder(const QString &file) : file_(QFile::encodeName(file)) {}

TLockHolder::~TLockHolder()
{
    if (pid_ > 0)
        Release();
}

bool TLockHolder::Take()
{
    const qsizetype slash = file_.lastIndexOf('/');
    // "/a/b.ini" gives "/a/.b.ini.lock". Without a slash, lastIndexOf returns -1 and the directory
    // part is empty.
    const QByteArray lock = file_.left(slash + 1) + '.' + file_.mid(slash + 1) + ".lock";
    const QByteArray temp = file_ + ".holder-XXXXXX";
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0)
        return false;
    // Both sides close the pipe ends they don't use; otherwise a read would not see end of file
    // once the other side closes or exits.
    pid_ = Spawn([&]() -> int {
        ::close(ready[0]);
        ::close(go[1]);
        const int fd = ::open(lock.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return 1;
        ::write(ready[1], "r", 1);
        // What to write: a length line, then the bytes; nothing for a plain let-go.
        QByteArray message;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(go[0], buffer, sizeof buffer)) > 0)
            message.append(buffer, n);
        int rc = 0;
        if (message.startsWith('w')) {
            QByteArray name = temp;
            // mkstemp fills in the X's in place. The temporary file lies beside the target, so
            // rename replaces it in one step.
            const int out = ::mkstemp(name.data());
            const QByteArray bytes = message.mid(1);
            if (out < 0 || ::write(out, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size())
                || ::close(out) != 0 || ::rename(name.constData(), file_.constData()) != 0)
                rc = 2;
        }
        // As a writer lets go: the lock file goes first, then the lock.
        ::unlink(lock.constData());
        ::close(fd);
        return rc;
    });
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    const bool held = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    return held;
}

bool TLockHolder::Release(const QByteArray &bytes)
{
    if (pid_ <= 0)
        return false;
    bool sent = true;
    if (!bytes.isNull()) {
        // The leading 'w' tells empty from null: empty bytes send just "w", which leaves an empty
        // file, while null sends nothing.
        const QByteArray message = 'w' + bytes;
        sent = ::write(go_, message.constData(), size_t(message.size())) == ssize_t(message.size());
    }
    ::close(go_);
    go_ = -1;
    // go_ must be closed before this wait, as the process reads until end of file. With pid_
    // reset, the destructor won't release again.
    const int rc = WaitFor(std::exchange(pid_, -1));
    return sent && rc == 0;
}
