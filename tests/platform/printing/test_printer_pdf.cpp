// The built-in PDF printer: its file dialog behaves as a save dialog, its
// paper follows the locale, its title is the document's, and its output
// replaces a file only once it is complete.
#include "platform/printing/printer.h"
#include "platform/system/errors.h"
#include "platform/system/profile.h"
#include "support/testsupport.h"
#include "support/childprocess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// First line of the expected printer error. The failure test appends a line break, the output path
// and the reason, and compares the whole text.
const QString kCannotEnd = QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden");

// Runs pdfinfo on the file and returns what it printed. A program that does not start, runs longer
// than 30 seconds or exits with an error gives nullopt, so callers check the result before reading
// fields.
std::optional<QString> PdfInfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finds the line that begins with the field name and a colon and returns the rest, trimmed:
// "Title:   Probeblatt" gives "Probeblatt". The multiline option lets ^ and $ match at each line
// instead of only at the ends of the whole text. A field that is not there gives an empty string.
QString InfoField(const QString &info, const QString &field)
{
    const auto m = QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption)
                       .match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// A sandbox whose home holds the user's folders, with the PDF printer chosen.
class PdfPrinter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oldHome_ = qgetenv("HOME");
        home = sandbox.file(QStringLiteral("home"));
        QDir().mkpath(home);
        // HOME has to point into the sandbox before a test prints, because the folders the dialog
        // is expected to propose lie below it.
        qputenv("HOME", QFile::encodeName(home));
        Printer().UseSystemPrinters();
        // The PDF printer is expected as the last entry of the list, hence size minus one. The
        // assertion after it stops the test before its body if another printer ended up chosen.
        Printer().SetPrinterIndex(int(Printer().Printers().size()) - 1);
        ASSERT_EQ(Printer().PrinterName(), TPrinter::PdfPrinterName());
        Printer().SetTitle(QString());
        Printer().SetFallbackDocName(QString());
    }
    void TearDown() override
    {
        // A print that ended in an exception may have left its document open. Printer() keeps its
        // state from one test to the next, so the document is ended before the settings are put
        // back.
        if (Printer().Printing())
            Printer().Abort();
        Printer().SetPdfOutputFile(QString());
        Printer().SetTitle(QString());
        Printer().SetFallbackDocName(QString());
        Printer().UseSystemPrinters();
        qputenv("HOME", oldHome_);
        QLocale::setDefault(QLocale::c());
    }

    // One page with a line of text; the exception's message when it fails.
    QString PrintOnePage()
    {
        // An empty result means success. Handlers are tried in order, so EAbort stands first and
        // turns a quiet cancel into its own marker, apart from the message of a real error.
        try {
            Printer().BeginDoc();
            Printer().Canvas().TextOut(600, 600, QStringLiteral("Hello from Zelvar"));
            Printer().EndDoc();
        } catch (const EAbort &) {
            return QStringLiteral("(aborted)");
        } catch (const Exception &e) {
            return e.Message();
        }
        return {};
    }

    // Runs action on the PDF printer's file dialog once it is up.
    void OnFileDialog(std::function<void(QFileDialog *)> action)
    {
        // Must be called before the print starts: the modal dialog blocks the caller, and this
        // timer then fires inside the dialog's own event loop. It looks every 5 ms until a file
        // dialog is the active modal widget.
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopping first makes the action run once, even if it processes events itself. The
            // timer is deleted later because its own callback, which lives in the connection, is
            // still running.
            timer->stop();
            timer->deleteLater();
            action(dialog);
            QPointer<QFileDialog> guard(dialog);
            // If the action did not close the dialog, for instance because a typed name was
            // refused, it is rejected on the next pass of the event loop; otherwise the print
            // would wait for it and the test would hang. The guarded pointer turns null if the
            // dialog has been deleted by then.
            QTimer::singleShot(0, [guard] {
                if (guard && guard->isVisible())
                    guard->reject();
            });
        });
        timer->start();
    }

    // As a member the sandbox outlives TearDown, so its folder is still there while HOME is being
    // put back.
    TestSandbox sandbox;
    QString home;
    QByteArray oldHome_;
};

// What the dialog showed when it came up.
struct DialogSeen
{
    QString directory;
    QString fileName;
};

DialogSeen Seen(QFileDialog *d)
{
    // The line edit is looked up by the object name it has in Qt's own dialog. If it is missing,
    // the marker text makes the comparison fail readably instead of crashing on a null pointer.
    auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return {QDir::cleanPath(d->directory().absolutePath()), edit ? edit->text() : QStringLiteral("(no edit)")};
}

void Type(QFileDialog *d, const QString &name)
{
    if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(name);
    // QFileDialog declares accept as protected, while it is public in QDialog. The call through
    // the base class is virtual and still reaches the override.
    static_cast<QDialog *>(d)->accept(); // QFileDialog::accept reads the typed name
}

} // namespace

TEST_F(PdfPrinter, CancelledDialogEndsQuietlyAndWritesNothing)
{
    // The folder must exist, since listing a missing one also gives no entries and the last check
    // would pass without showing anything.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    OnFileDialog([](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(PrintOnePage(), QStringLiteral("(aborted)"));
    EXPECT_FALSE(Printer().Printing());
    // Hidden files are listed too, so a temporary file with a leading dot would count as something
    // written.
    EXPECT_TRUE(QDir(home + QStringLiteral("/Documents")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PdfPrinter, DialogSuggestsANameAndAFolderAndAddsTheExtension)
{
    const QString docs = home + QStringLiteral("/Documents");
    const QString elsewhere = sandbox.file(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString settings = sandbox.exeDir() + QStringLiteral("Zelvar.ini");
    // Each case sets up a state, then gives the folder and name the dialog should propose, the
    // text typed and the file that should result. The slash in "A/B" cannot be part of a file name
    // and becomes "A_B.pdf"; with neither title nor family the name is "Zelvar.pdf". A typed
    // "report.PDF" counts as having the extension already, whatever its case, while "x" becomes
    // "x.pdf".
    const struct {
        const char *name;
        bool documents;        // the home holds a documents folder
        QString remembered;    // folder stored by an earlier run
        QString title, family; // the document's title and the family it shows
        QString expectDir, expectName;
        QString typed, expectFile;
    } cases[] = {
        {"documents folder, named after the family", true, {}, {}, "DejaVu Sans", docs, "DejaVu Sans.pdf", "sheet",
         docs + "/sheet.pdf"},
        {"home without documents, named after the title", false, {}, "Zelvar sheet", "DejaVu Sans", home,
         "Zelvar sheet.pdf", "sheet.pdf", home + "/sheet.pdf"},
        {"the folder used last", true, elsewhere, {}, "A/B", elsewhere, "A_B.pdf", "report.PDF",
         elsewhere + "/report.PDF"},
        {"a remembered folder that is gone", true, sandbox.file("gone"), {}, {}, docs, "Zelvar.pdf", "x",
         docs + "/x.pdf"},
        // A dot in the name is no extension of a PDF.
        {"a name with a dot", true, {}, {}, "C059", docs, "C059.pdf", "c059.v2", docs + "/c059.v2.pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(docs).removeRecursively();
        if (c.documents)
            QDir().mkpath(docs);
        // A successful print stores the folder used, so the settings of the previous case have to
        // go; an empty remembered field then really means that no folder is stored.
        QFile::remove(settings);
        if (!c.remembered.isEmpty())
            ASSERT_TRUE(WritePrivateProfileString("options", "pdfdir", c.remembered, settings));
        Printer().SetTitle(c.title);
        Printer().SetFallbackDocName(c.family);

        DialogSeen seen;
        // The captures by reference hold because the action runs inside PrintOnePage below, within
        // the same turn of the loop.
        OnFileDialog([&](QFileDialog *d) {
            // Read before typing, as Type replaces the suggested name.
            seen = Seen(d);
            Type(d, c.typed);
        });
        EXPECT_EQ(PrintOnePage(), QString());
        EXPECT_EQ(seen.directory, QDir::cleanPath(c.expectDir));
        EXPECT_EQ(seen.fileName, c.expectName);
        EXPECT_TRUE(ReadTestFile(c.expectFile).startsWith("%PDF-")) << c.expectFile.toStdString();
        // The folder is remembered for the next time.
        EXPECT_EQ(GetPrivateProfileString("options", "pdfdir", {}, settings),
                  QFileInfo(c.expectFile).absolutePath());
        QFile::remove(c.expectFile);
    }
}

TEST_F(PdfPrinter, PaperFollowsTheLocaleAndTheTitleIsTheDocuments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // Letter is 8.5 by 11 inches, that is 215.9 by 279.4 mm. Rows with an empty title expect the
    // family name as the PDF's title; the first row has both and expects the title to win.
    const struct { const char *locale; double widthMM, heightMM; const char *paper; QString title, family, expectTitle; }
        cases[] = {
            {"en_US", 215.9, 279.4, "letter", "Zelvar sheet", "DejaVu Sans", "Zelvar sheet"},
            {"en_CA", 215.9, 279.4, "letter", {}, "DejaVu Sans", "DejaVu Sans"},
            {"de_DE", 210.0, 297.0, "A4", "Probeblatt", {}, "Probeblatt"},
            {"en_GB", 210.0, 297.0, "A4", {}, "Liberation Serif", "Liberation Serif"},
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // The locale is changed first; then the printers are set up again and the PDF printer is
        // chosen anew, so that its paper is worked out under the new locale.
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        Printer().UseSystemPrinters();
        Printer().SetPrinterIndex(int(Printer().Printers().size()) - 1);
        // Device pixels divided by pixels per inch, times 25.4, give millimetres: at 600 dpi, 5100
        // pixels would be 215.9 mm.
        const double mmX = Printer().GetDeviceCaps(PHYSICALWIDTH) * 25.4 / Printer().GetDeviceCaps(LOGPIXELSX);
        const double mmY = Printer().GetDeviceCaps(PHYSICALHEIGHT) * 25.4 / Printer().GetDeviceCaps(LOGPIXELSY);
        // Half a millimetre allows for rounding to whole pixels, yet cannot confuse the papers,
        // which differ by 5.9 mm in width and 17.6 mm in height.
        EXPECT_NEAR(mmX, c.widthMM, 0.5);
        EXPECT_NEAR(mmY, c.heightMM, 0.5);

        const QString out = sandbox.file(QStringLiteral("%1.pdf").arg(QLatin1String(c.locale)));
        // With an output file set, the print is expected to finish without a dialog, so none is
        // answered here.
        Printer().SetPdfOutputFile(out);
        Printer().SetTitle(c.title);
        Printer().SetFallbackDocName(c.family);
        ASSERT_EQ(PrintOnePage(), QString());
        const auto info = PdfInfo(out);
        ASSERT_TRUE(info.has_value());
        // pdfinfo adds the name of a paper it recognises after the measurements, as in "612 x 792
        // pts (letter)".
        EXPECT_TRUE(InfoField(*info, "Page size").contains(QLatin1String(c.paper))) << info->toStdString();
        EXPECT_EQ(InfoField(*info, "Title"), c.expectTitle);
    }
}

// A full disk (here: a file size limit) while the PDF is written: the
// printer error "could not be completed", the PDF that was there before
// byte for byte as it was, and no partial file left beside it. An aborted
// document leaves the old file alone too.
TEST_F(PdfPrinter, FailedOrAbortedOutputKeepsTheOldFile)
{
    const QString out = sandbox.file(QStringLiteral("out/sheet.pdf"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    Printer().SetPdfOutputFile(out);
    ASSERT_EQ(PrintOnePage(), QString());
    const QByteArray good = ReadTestFile(out);
    ASSERT_TRUE(good.startsWith("%PDF-"));
    // The complete PDF must be clearly larger than the 2048 bytes allowed below, or the limit
    // would not interrupt the second print.
    ASSERT_GT(good.size(), 3000);

    // The limit applies to a whole process, so it is set in a child and the test itself can go on
    // writing files. The child reports through its return value, whose meanings are listed in the
    // message of the check after it.
    const int rc = RunInChild([&] {
        LimitFileSize(2048);
        // The class library's text, and under it the file and what happened.
        const QString message = PrintOnePage();
        if (message != kCannotEnd + QLatin1Char('\n') + out + QStringLiteral(" cannot be written: The PDF could not be written whole."))
            return 1;
        if (ReadTestFile(out) != good)
            return 2;
        if (EntriesOf(QFileInfo(out).absolutePath()) != QStringList{QStringLiteral("sheet.pdf")})
            return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0) << "1: no printer error naming the file, 2: the old PDF was changed, 3: a partial file was left";

    Printer().BeginDoc();
    Printer().Canvas().TextOut(600, 600, QStringLiteral("never finished"));
    Printer().Abort();
    EXPECT_EQ(ReadTestFile(out), good);
    EXPECT_EQ(EntriesOf(QFileInfo(out).absolutePath()), QStringList{QStringLiteral("sheet.pdf")});

    // A complete document replaces it, keeping its mode.
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Another title gives the new PDF other bytes, so the comparison with the old content can show
    // that the file was replaced.
    Printer().SetTitle(QStringLiteral("second"));
    ASSERT_EQ(PrintOnePage(), QString());
    EXPECT_NE(ReadTestFile(out), good);
    EXPECT_TRUE(ReadTestFile(out).startsWith("%PDF-"));
    // The file was set to owner-only access above. A replacement created with common default
    // rights, such as 0644, would let others read it and fail here.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(out) & others, QFileDevice::Permissions()) << "access widened";
    EXPECT_EQ(EntriesOf(QFileInfo(out).absolutePath()), QStringList{QStringLiteral("sheet.pdf")});
}
