// The install log: read whole, written whole through TReplacingFile.
#include "installs/installlog.h"

#include "platform/system/paths.h"
#include "platform/system/replacefile.h"
#include "platform/system/translation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const QByteArray Header = "Zelvar install log 1";
constexpr int FieldCount = 6;

QByteArray encode(const QString &text)
{
    return QUrl::toPercentEncoding(text, "/ ");
}

QString decode(const QByteArray &field)
{
    return QUrl::fromPercentEncoding(field);
}

QByteArray lineOf(const TInstallLogEntry &e)
{
    return e.time.toUTC().toString(Qt::ISODate).toLatin1() + '\t' + e.sha256 + '\t' + encode(e.target) + '\t'
           + encode(e.source) + '\t' + encode(e.family) + '\t' + encode(e.style);
}

bool entryOf(const QByteArray &line, TInstallLogEntry &e)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != FieldCount)
        return false;
    e.time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODate);
    e.sha256 = fields[1];
    e.target = decode(fields[2]);
    e.source = decode(fields[3]);
    e.family = decode(fields[4]);
    e.style = decode(fields[5]);
    static const QByteArray hex = "0123456789abcdef";
    const bool hashOk = e.sha256.size() == 64
                        && std::all_of(e.sha256.cbegin(), e.sha256.cend(), [](char c) { return hex.contains(c); });
    return e.time.isValid() && hashOk && QFileInfo(e.target).isAbsolute();
}

} // namespace

QByteArray FileSha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result().toHex();
}

QString TInstallLog::DefaultPath()
{
    const QString data = GetWindowsDir();
    return data.isEmpty() ? QString() : data + QStringLiteral("/zelvar/installed.log");
}

TInstallLog::TInstallLog(QString path) : path_(std::move(path)) {}

QByteArray TInstallLog::readRaw(bool *ok)
{
    *ok = true;
    QFile f(path_);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        *ok = false;
    return bytes;
}

bool TInstallLog::Read()
{
    entries_.clear();
    damaged_.clear();
    problems_.clear();
    if (path_.isEmpty()) {
        problems_ << Tr(QStringLiteral("There is no data folder for the install log."));
        return false;
    }
    bool ok = true;
    const QByteArray bytes = readRaw(&ok);
    if (!ok) {
        problems_ << Tr(QStringLiteral("The install log %1 could not be read.")).arg(path_);
        return false;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    int number = 0;
    for (const QByteArray &line : lines) {
        ++number;
        if (line.isEmpty())
            continue;
        if (number == 1 && line == Header)
            continue;
        TInstallLogEntry e;
        if (entryOf(line, e)) {
            entries_.append(e);
        } else {
            damaged_.append(line);
            problems_ << Tr(QStringLiteral("Line %1 of the install log %2 could not be read.")).arg(number).arg(path_);
        }
    }
    if (!bytes.isEmpty() && !bytes.startsWith(Header + '\n') && bytes != Header)
        problems_.prepend(Tr(QStringLiteral("The install log %1 does not start as an install log does.")).arg(path_));
    return true;
}

bool TInstallLog::write(const QList<QByteArray> &lines, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path_.isEmpty())
        return fail(Tr(QStringLiteral("there is no data folder")));
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return fail(Tr(QStringLiteral("the folder %1 cannot be made")).arg(dir));
    QByteArray text = Header + '\n';
    for (const QByteArray &l : lines)
        text += l + '\n';
    TReplacingFile file(QFile::encodeName(path_), ".installed.log.", ".tmp");
    if (!file.Create(TReplacingFile::NewFileMode()))
        return fail(Tr(QStringLiteral("the folder %1 takes no file: %2")).arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
    if (!WriteAllTo(file.Fd(), text))
        return fail(Tr(QStringLiteral("the log could not be written: %1")).arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!file.Commit(true))
        return fail(Tr(QStringLiteral("the log could not take its place")));
    return true;
}

bool TInstallLog::readForChange(QString *error)
{
    // One read of the file; a log that exists but cannot be read is never
    // written over.
    if (Read() || path_.isEmpty())
        return true;
    if (error)
        *error = Tr(QStringLiteral("the log %1 cannot be read")).arg(path_);
    return false;
}

bool TInstallLog::Append(const TInstallLogEntry &entry, QString *error)
{
    if (!readForChange(error))
        return false;
    QList<QByteArray> lines = damaged_;
    for (const TInstallLogEntry &e : entries_)
        lines << lineOf(e);
    lines << lineOf(entry);
    if (!write(lines, error))
        return false;
    entries_.append(entry);
    return true;
}

bool TInstallLog::RemoveTargets(const QStringList &targets, QString *error)
{
    if (!readForChange(error))
        return false;
    QList<QByteArray> lines = damaged_;
    QList<TInstallLogEntry> kept;
    for (const TInstallLogEntry &e : entries_) {
        if (!targets.contains(e.target)) {
            kept << e;
            lines << lineOf(e);
        }
    }
    if (!write(lines, error))
        return false;
    entries_ = kept;
    return true;
}

const TInstallLogEntry *TInstallLog::StillInstalled(const QString &target) const
{
    // The newest entry of the file counts.
    for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
        if (it->target == target)
            return FileSha256(target) == it->sha256 ? &*it : nullptr;
    }
    return nullptr;
}
