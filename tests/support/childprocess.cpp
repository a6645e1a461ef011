#include "support/childprocess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

int RunInChild(const std::function<int()> &fn)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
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
