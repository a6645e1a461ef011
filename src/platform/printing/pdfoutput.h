#pragma once

// The built-in PDF printer: its resolution and page, the file it writes, and
// the writing of that file beside its target, put in place only when whole.

#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "platform/system/filenames.h"
#include "platform/system/replacefile.h"
#include "platform/system/translation.h"

#include <QByteArray>
#include <QFileInfo>
#include <QPageLayout>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Resolution of the PDF printer, dots per inch.
constexpr int kPdfResolution = 600;

// The page of the PDF printer: the locale's paper, all of it printable.
QPageLayout PdfPageLayout(TPrinterOrientation o);
// The PDF printer's capabilities, known without asking any print system.
TDeviceMetrics MeasurePdf(TPrinterOrientation o);
// Asks the user where to write the PDF of a document (suggested by its
// name, in the folder used last, which is remembered); empty when cancelled.
QString AskPdfOutputFile(const QString &docName);

// The PDF printer's output: written to a temporary file beside the target
// and put in its place only once it is complete, so that a full disk or an
// aborted document never leaves a broken PDF or destroys the one there was.
class TPdfOutput
{
public:
    explicit TPdfOutput(const QString &target)
        : file_(EncodeFileName(ResolvedTarget(target)), TempPrefix)
    {
    }
    TPdfOutput(const TPdfOutput &) = delete;
    TPdfOutput &operator=(const TPdfOutput &) = delete;

    // Creates the temporary file (with the mode a new file gets, or the one
    // the replaced file had); false when the target's folder does not take it.
    bool Open()
    {
        struct stat st {};
        const mode_t mode = ::stat(file_.Target().constData(), &st) == 0 ? (st.st_mode & 07777)
                                                                         : TReplacingFile::NewFileMode();
        // What a killed run left in that folder goes first.
        const QByteArray &target = file_.Target();
        const qsizetype slash = target.lastIndexOf('/');
        TReplacingFile::RemoveStale(slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : "."), TempPrefix);
        // The PDF writer writes the file by its name.
        if (file_.Create(mode) && file_.CloseFd())
            return true;
        reason_ = ErrnoText(errno);
        return false;
    }
    QString TempName() const { return DecodeFileName(file_.TempPath()); }
    QString TargetName() const { return DecodeFileName(file_.Target()); }
    // Why Open or Commit failed, in the user's words.
    const QString &Reason() const { return reason_; }

    // Checks that the written file is a whole PDF and that it reached the
    // disk, then puts it in the target's place. False when any of that fails;
    // the target then keeps what it held.
    bool Commit()
    {
        const int fd = ::open(file_.TempPath().constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reason_ = ErrnoText(errno);
            return false;
        }
        const bool complete = Complete(fd);
        // The PDF writer does not say why it stopped; a full disk is the
        // usual cause and can be seen.
        struct statvfs fs {};
        const bool full = !complete && ::fstatvfs(fd, &fs) == 0 && fs.f_bavail == 0;
        ::close(fd);
        if (!complete) {
            reason_ = full ? ErrnoText(ENOSPC) : Tr(QStringLiteral("The PDF could not be written whole."));
            return false;
        }
        if (!file_.Commit(true)) {
            reason_ = ErrnoText(errno);
            return false;
        }
        return true;
    }

private:
    static inline const QByteArray TempPrefix = QByteArrayLiteral(".zelvar-pdf-");

    // A link to a file is followed: the file it names gets the new content.
    static QString ResolvedTarget(const QString &target)
    {
        const QFileInfo info(target);
        return info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    }

    // A PDF starts with "%PDF-" and ends with "%%EOF" (and a line break): a
    // write that failed on the way leaves the end missing.
    static bool Complete(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_size < 16)
            return false;
        char head[5];
        if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || QByteArray(head, 5) != "%PDF-")
            return false;
        char tail[32];
        const off_t from = std::max<off_t>(0, st.st_size - off_t(sizeof tail));
        const ssize_t n = ::pread(fd, tail, sizeof tail, from);
        if (n <= 0)
            return false;
        return QByteArray(tail, int(n)).trimmed().endsWith("%%EOF");
    }

    static QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

    TReplacingFile file_;
    QString reason_;
};
