// The built-in PDF printer: its paper and page, the file it writes (asked
// for and remembered), and the safe writing of that file.
#include "platform/printing/pdfoutput.h"

#include "platform/system/filenames.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/translation.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The paper of the user's locale: Letter where it is the usual paper (the
// United States, Canada and a few neighbours), A4 everywhere else.
QPageSize LocalePaperSize()
{
    switch (QLocale().territory()) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
        return QPageSize(QPageSize::Letter);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// Where the PDF printer keeps the folder it last wrote to: the settings file.
QString PdfSettingsFile()
{
    return SettingsDir() + QStringLiteral("Zelvar.ini");
}
const QString kPdfSection = QStringLiteral("options");
const QString kPdfFolderKey = QStringLiteral("pdfdir");

// A file name made of a document's name: characters a file name cannot hold
// (or that would hide it) become "_"; "Zelvar" for an empty name.
QString PdfFileNameFor(const QString &docName)
{
    QString name = docName.simplified();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Zelvar");
    return name.left(200) + QStringLiteral(".pdf");
}

} // namespace

// Asks for the PDF printer's output file, as a save dialog does: it suggests
// a name made of the document's name, starts in the folder used last (else
// the documents folder, else home), and adds ".pdf" to a name that does not
// end in it. Empty when the user cancels.
QString AskPdfOutputFile(const QString &docName)
{
    QString dir = GetPrivateProfileString(kPdfSection, kPdfFolderKey, QString(), PdfSettingsFile());
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            dir = QDir::homePath();
    }
    QFileDialog dialog(QApplication::activeWindow(), Tr(QStringLiteral("Save Print Output As")), dir,
                       QStringLiteral("PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("PdfSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QDir(dir).filePath(PdfFileNameFor(docName)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString file = dialog.selectedFiles().constFirst();
    if (file.isEmpty())
        return {};
    // A name with a dot ("c059.v2") has no extension of a PDF either.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // Remembered for the next time; a settings file that cannot be written
    // does not stop the printing.
    WritePrivateProfileString(kPdfSection, kPdfFolderKey, QFileInfo(file).absolutePath(), PdfSettingsFile());
    return file;
}

// The page of the PDF printer: the locale's paper, all of it printable.
QPageLayout PdfPageLayout(TPrinterOrientation o)
{
    return QPageLayout(LocalePaperSize(), o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The PDF printer's capabilities, known without asking any print system.
TDeviceMetrics MeasurePdf(TPrinterOrientation o)
{
    TDeviceMetrics m;
    m.LogPixelsX = kPdfResolution;
    m.LogPixelsY = kPdfResolution;
    const QRect paper = PdfPageLayout(o).fullRectPixels(kPdfResolution);
    m.PhysicalWidth = m.HorzRes = paper.width();
    m.PhysicalHeight = m.VertRes = paper.height();
    m.HorzSize = int(std::lround(m.HorzRes * 25.4 / kPdfResolution));
    m.VertSize = int(std::lround(m.VertRes * 25.4 / kPdfResolution));
    return m;
}
