// Printing through a real CUPS queue, end to end: the main window chooses
// the queue, the preview prints one page or all pages, CUPS runs the job
// and cups-pdf writes it as a PDF, which is read back with the poppler tools.
// The queue comes from scripts/setup-cups (run by the CTest fixture "cups",
// or by this program when it runs on its own); without it the tests skip
// with the set-up's reason.
#include "app/mainwindow.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/widgets/filectrls.h"
#include "platform/printing/printer.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <unistd.h>

namespace {

// Family of the sample font; its PostScript name is the family without spaces.
const QString kFamily = QStringLiteral("Zelvar Cups Sample");
const QString kPostScriptName = QStringLiteral("ZelvarCupsSample");

// Longest wait for CUPS to finish a job, milliseconds.
constexpr int kJobWaitMs = 30000;

QString SetupScript()
{
    return qEnvironmentVariable("ZELVAR_SOURCE_DIR") + QStringLiteral("/scripts/setup-cups");
}

// Runs a program to its end (bounded); its standard output, or nothing when
// it could not start, did not finish in time or failed.
std::optional<QString> RunTool(const QString &program, const QStringList &args, int timeoutMs = 20000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return std::nullopt;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The result of the queue set-up.
struct CupsSetup
{
    bool ready = false;
    QString reason;   // why not, when not ready
    QString queue;
    QString outDir;   // where cups-pdf writes this user's jobs
    bool ownSetup = false;
};

QString UserName()
{
    const passwd *pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

CupsSetup ParseSetup(const QString &text)
{
    CupsSetup s;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("cups: ready: "))) {
            s.ready = true;
            s.queue = line.mid(13).trimmed();
        } else if (line.startsWith(QLatin1String("cups: output: "))) {
            s.outDir = line.mid(14).trimmed().replace(QLatin1String("<user>"), UserName());
        } else if (line.startsWith(QLatin1String("cups: unavailable: "))) {
            s.reason = line.mid(19).trimmed();
        }
    }
    if (s.ready && s.outDir.isEmpty()) {
        s.ready = false;
        s.reason = QStringLiteral("the set-up named no output directory");
    }
    if (!s.ready && s.reason.isEmpty())
        s.reason = QStringLiteral("scripts/setup-cups gave no result");
    return s;
}

// The set-up, read once: from the fixture's status file, or by running the
// script when this program runs without the fixture.
const CupsSetup &Cups()
{
    static const CupsSetup setup = [] {
        const QString statusFile = qEnvironmentVariable("ZELVAR_CUPS_STATUS");
        QFile f(statusFile);
        if (!statusFile.isEmpty() && f.open(QIODevice::ReadOnly))
            return ParseSetup(QString::fromUtf8(f.readAll()));
        if (qEnvironmentVariableIsEmpty("ZELVAR_SOURCE_DIR")) {
            CupsSetup s;
            s.reason = QStringLiteral("ZELVAR_SOURCE_DIR is not set, so scripts/setup-cups is not found");
            return s;
        }
        CupsSetup s = ParseSetup(RunTool(QStringLiteral("bash"), {SetupScript()}, 600000).value_or(QString()));
        s.ownSetup = true;
        return s;
    }();
    return setup;
}

// Removes the queue at the end when this program set it up itself.
class CupsEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (used && Cups().ownSetup)
            RunTool(QStringLiteral("bash"), {SetupScript(), QStringLiteral("remove")});
    }
    static inline bool used = false;
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// Ids of the queue's jobs, finished or not.
QList<int> JobIds(const QString &queue)
{
    QList<int> ids;
    const QString out = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"),
                                                           QStringLiteral("-o"), queue})
                            .value_or(QString());
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(queue) + QStringLiteral("-(\\d+)\\s"));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (m.hasMatch())
            ids << m.captured(1).toInt();
    }
    return ids;
}

int LastJobId(const QString &queue)
{
    int last = 0;
    for (int id : JobIds(queue))
        last = std::max(last, id);
    return last;
}

QList<int> JobsAfter(const QString &queue, int lastBefore)
{
    QList<int> ids;
    for (int id : JobIds(queue))
        if (id > lastBefore)
            ids << id;
    return ids;
}

// The job's IPP attributes, name to value as ipptool shows them. Asked as
// the owner, since CUPS shows the job's name to its owner only.
QMap<QString, QString> JobAttributes(int id)
{
    QMap<QString, QString> attrs;
    const QString out = RunTool(QStringLiteral("ipptool"),
                                {QStringLiteral("-tv"), QStringLiteral("ipp://localhost/jobs/%1").arg(id),
                                 qEnvironmentVariable("ZELVAR_SOURCE_DIR") + QStringLiteral("/tests/app/job-attributes.test")})
                            .value_or(QString());
    static const QRegularExpression re(QStringLiteral("^\\s+([a-z0-9-]+) \\([^)]*\\) = (.*)$"));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (m.hasMatch())
            attrs.insert(m.captured(1), m.captured(2));
    }
    return attrs;
}

// Waits (bounded) until CUPS is done with the job; its attributes then.
QMap<QString, QString> WaitForJob(int id)
{
    QElapsedTimer clock;
    clock.start();
    QMap<QString, QString> attrs;
    do {
        attrs = JobAttributes(id);
        const QString state = attrs.value(QStringLiteral("job-state"));
        if (state == QLatin1String("completed") || state == QLatin1String("aborted")
            || state == QLatin1String("canceled"))
            break;
        QThread::msleep(200);
    } while (clock.elapsed() < kJobWaitMs);
    return attrs;
}

// The PDF cups-pdf wrote for the job (named "<title>-job_<id>.pdf"); empty when none.
QString OutputPdf(const QString &dir, int id)
{
    const QStringList found =
        QDir(dir).entryList({QStringLiteral("*-job_%1.pdf").arg(id)}, QDir::Files, QDir::Name);
    return found.size() == 1 ? QDir(dir).filePath(found.first()) : QString();
}

int PdfPages(const QString &pdf)
{
    static const QRegularExpression re(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto m = re.match(RunTool(QStringLiteral("pdfinfo"), {pdf}).value_or(QString()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The words of the PDF with their boxes, points from the top-left of the page.
QList<QPair<QString, QRectF>> PdfWords(const QString &pdf)
{
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QPair<QString, QRectF>> words;
    const QString out = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")})
                            .value_or(QString());
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

QString PdfText(const QString &pdf)
{
    return RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).value_or(QString());
}

// The embedded fonts' names, without subset prefixes.
QStringList PdfEmbeddedFonts(const QString &pdf)
{
    QStringList names;
    const QStringList lines = RunTool(QStringLiteral("pdffonts"), {pdf}).value_or(QString()).split(QLatin1Char('\n'));
    // Columns: name type encoding emb sub uni object ID; "emb" is the fourth from the end.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 7 || cols.at(cols.size() - 5) != QLatin1String("yes"))
            continue;
        const QString name = cols.first();
        names << (name.indexOf(QLatin1Char('+')) == 6 ? name.mid(7) : name);
    }
    return names;
}

// Whether all of lines occur in text in this order.
bool InOrder(const QString &text, const QStringList &lines, QString *missing)
{
    qsizetype from = 0;
    for (const QString &line : lines) {
        const qsizetype at = text.indexOf(line, from);
        if (at < 0) {
            *missing = line;
            return false;
        }
        from = at + line.size();
    }
    return true;
}

// The sheet's first line.
QString Heading()
{
    return QStringLiteral("Test print TrueType Font \"%1\"").arg(kFamily);
}

QStringList SampleLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("Sample line %1 of the sheet").arg(i, 3, 10, QLatin1Char('0'));
    return lines;
}

class CupsPrinting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CupsEnvironment::used = true;
        const CupsSetup &c = Cups();
        if (!c.ready)
            GTEST_SKIP() << "no CUPS test queue: " << c.reason.toStdString();
        queue = c.queue;
        outDir = c.outDir;
        ASSERT_TRUE(RunTool(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue}).has_value())
            << "the queue " << queue.toStdString() << " set up for the tests is gone";
        SetMessageHook([this](const QString &msg, TMessageKind) {
            shown << msg;
            return 1;
        });
        Application().SetExceptionHandler([this](const QString &msg) { shown << msg; });
        Printer().UseSystemPrinters();
        Printer().SetTitle(QString());
        fontDir = sandbox.file(QStringLiteral("fonts-src"));
        QDir().mkpath(fontDir);
    }

    void TearDown() override
    {
        form.reset();
        SetMessageHook({});
        Application().SetExceptionHandler({});
        if (Printer().Printing())
            Printer().Abort();
        Printer().SetTitle(QString());
        Printer().UseSystemPrinters();
        if (!queue.isEmpty()) {
            if (queueChanged)
                RunTool(QStringLiteral("bash"), {SetupScript()}, 120000);
            // Nothing of a failed test stays in the queue.
            RunTool(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
        }
    }

    // The main window with the sample font chosen and lines as its sample
    // text; false (and the test skipped) when the font is missing.
    bool OpenWithSample(const QStringList &lines)
    {
        if (CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/sample.ttf"), kFamily)
                .isEmpty())
            return false;
        form = std::make_unique<TFormZelvar>();
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->PrintingSetUp(); }));
        form->DirectoryListBox1->SetDirectory(fontDir);
        const auto items = form->FileListBox1->findItems(QStringLiteral("sample.ttf"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (items.size() != 1)
            return false;
        QTest::mouseClick(form->FileListBox1->viewport(), Qt::LeftButton, {},
                          form->FileListBox1->visualItemRect(items.first()).center());
        EXPECT_EQ(form->LabelFontName->text(), kFamily);
        form->Memo1->setPlainText(lines.join(QLatin1Char('\n')));
        return true;
    }

    // Chooses the queue with the printer choice button and its list dialog.
    void ChooseQueue()
    {
        ASSERT_TRUE(form->SpeedButtonDruckerAusw->isEnabled());
        bool listed = false;
        OnModal([&](QDialog *dialog) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("OK"));
            if (!combo || !ok)
                return;
            const int i = combo->findText(queue);
            listed = i >= 0;
            combo->setCurrentIndex(i);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(form->SpeedButtonDruckerAusw, Qt::LeftButton);
        ASSERT_TRUE(listed) << "the printer choice does not list " << queue.toStdString();
        ASSERT_EQ(Printer().PrinterName(), queue);
    }

    // Opens the preview with the print button; body runs in it, then it closes.
    // The preview's caption.
    QString InPreview(const std::function<void(TFormPreview &)> &body)
    {
        QString caption;
        bool ran = false;
        EXPECT_TRUE(form->SpeedButtonDrucken->isEnabled());
        if (!form->SpeedButtonDrucken->isEnabled())
            return caption;
        OnModal([&](QDialog *dialog) {
            auto *preview = dynamic_cast<TFormPreview *>(dialog);
            if (!preview)
                return;
            ran = true;
            QCoreApplication::processEvents();
            caption = preview->windowTitle();
            body(*preview);
            preview->QvBtnExitClick();
        });
        QTest::mouseClick(form->SpeedButtonDrucken, Qt::LeftButton);
        EXPECT_TRUE(ran) << "the preview did not open";
        return caption;
    }

    // The one job printed since lastBefore, finished; 0 when not exactly one.
    int OneFinishedJob(int lastBefore)
    {
        const QList<int> jobs = JobsAfter(queue, lastBefore);
        EXPECT_EQ(jobs.size(), 1) << "jobs sent";
        if (jobs.size() != 1)
            return 0;
        const auto attrs = WaitForJob(jobs.first());
        EXPECT_EQ(attrs.value(QStringLiteral("job-state")), "completed");
        return jobs.first();
    }

    QString queue;
    QString outDir;
    bool queueChanged = false;
    TestSandbox sandbox;
    QString fontDir;
    QStringList shown;
    std::unique_ptr<TFormZelvar> form;
};

TEST_F(CupsPrinting, QueueIsListedAndNamedByThePreviewOnceChosen)
{
    EXPECT_TRUE(Printer().Printers().contains(queue));
    if (!OpenWithSample(SampleLines(3)))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    ChooseQueue();
    const int lastBefore = LastJobId(queue);
    const QString caption = InPreview([](TFormPreview &) {});
    EXPECT_EQ(caption, QStringLiteral("Preview Output on ") + queue);
    EXPECT_TRUE(JobsAfter(queue, lastBefore).isEmpty()) << "a preview alone prints nothing";
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
}

TEST_F(CupsPrinting, PagePrintsTheShownPageAsOneTitledJobWithTheFontEmbedded)
{
    const QStringList lines = SampleLines(150);
    if (!OpenWithSample(lines))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    ChooseQueue();
    form->Report()->SetTitle(QStringLiteral("Zelvar sheet one page"));
    const int lastBefore = LastJobId(queue);
    int pages = 0;
    InPreview([&](TFormPreview &p) {
        pages = p.PreviewReport()->PageNumber();
        QTest::mouseClick(p.QvBtnPrint1, Qt::LeftButton);
        EXPECT_FALSE(Printer().Printing());
    });
    ASSERT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    ASSERT_GE(pages, 2) << "the sample sheet is meant to fill more than one page";
    const int job = OneFinishedJob(lastBefore);
    ASSERT_GT(job, 0);
    const auto attrs = JobAttributes(job);
    EXPECT_EQ(attrs.value(QStringLiteral("job-name")), "Zelvar sheet one page");
    EXPECT_EQ(attrs.value(QStringLiteral("copies"), QStringLiteral("1")), "1");

    const QString pdf = OutputPdf(outDir, job);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from cups-pdf for job " << job << " in " << outDir.toStdString();
    EXPECT_EQ(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    QString missing;
    EXPECT_TRUE(InOrder(text, QStringList{Heading()} + lines.mid(0, 20), &missing))
        << "missing or out of order: " << missing.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(lines.last())) << "the last page's lines are not on the first";
    EXPECT_TRUE(PdfEmbeddedFonts(pdf).contains(kPostScriptName)) << PdfEmbeddedFonts(pdf).join(' ').toStdString();
}

TEST_F(CupsPrinting, AllPagesPrintsEveryPageInOrderAsOneJobWithTheCopiesSet)
{
    const QStringList lines = SampleLines(150);
    if (!OpenWithSample(lines))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    ChooseQueue();
    form->Report()->SetTitle(QStringLiteral("Zelvar sheet all pages"));
    Printer().SetCopies(2);
    const int lastBefore = LastJobId(queue);
    int pages = 0;
    InPreview([&](TFormPreview &p) {
        pages = p.PreviewReport()->PageNumber();
        QTest::mouseClick(p.QvBtnPrintAll, Qt::LeftButton);
    });
    ASSERT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    ASSERT_GE(pages, 2);
    const int job = OneFinishedJob(lastBefore);
    ASSERT_GT(job, 0);
    const auto attrs = JobAttributes(job);
    EXPECT_EQ(attrs.value(QStringLiteral("job-name")), "Zelvar sheet all pages");
    EXPECT_EQ(attrs.value(QStringLiteral("copies")), "2");

    const QString pdf = OutputPdf(outDir, job);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from cups-pdf for job " << job << " in " << outDir.toStdString();
    // CUPS makes the copies for cups-pdf, so the PDF holds the sheet twice.
    EXPECT_EQ(PdfPages(pdf), 2 * pages);
    const QString text = PdfText(pdf);
    QString missing;
    EXPECT_TRUE(InOrder(text, QStringList{Heading()} + lines + QStringList{Heading()} + lines, &missing))
        << "missing or out of order: " << missing.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(text.count(lines.last()), 2);
    EXPECT_TRUE(PdfEmbeddedFonts(pdf).contains(kPostScriptName)) << PdfEmbeddedFonts(pdf).join(' ').toStdString();
}

// A queue that stops or goes away while the program runs.
struct QueueFault
{
    const char *name;
    QStringList breakIt;   // program and arguments; "%q" is the queue
    const char *error;     // the printer error shown (the class library's text)
    const char *reason;    // the line under it, what happened; "%q" is the queue
};

void PrintTo(const QueueFault &fault, std::ostream *os)
{
    *os << fault.name;
}

class CupsQueueFault : public CupsPrinting, public ::testing::WithParamInterface<QueueFault>
{
};

TEST_P(CupsQueueFault, GivesAPrinterErrorLeavesNoDocumentOpenAndTheProgramGoesOn)
{
    if (!OpenWithSample(SampleLines(5)))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    ChooseQueue();
    const int lastBefore = LastJobId(queue);
    InPreview([&](TFormPreview &p) {
        QStringList args = GetParam().breakIt;
        const QString program = args.takeFirst();
        args.replaceInStrings(QStringLiteral("%q"), queue);
        queueChanged = true;
        ASSERT_TRUE(RunTool(program, args).has_value()) << program.toStdString() << " failed";

        QTest::mouseClick(p.QvBtnPrint1, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
        EXPECT_EQ(shown.first(), QString::fromUtf8(GetParam().error) + QLatin1Char('\n')
                                     + QString::fromUtf8(GetParam().reason).replace(QStringLiteral("%q"), queue));
        EXPECT_FALSE(Printer().Printing());
        EXPECT_TRUE(p.isVisible()) << "the preview stays open";
        EXPECT_TRUE(JobsAfter(queue, lastBefore).isEmpty()) << "nothing is queued";

        // Once the queue is back, the same preview prints.
        ASSERT_TRUE(RunTool(QStringLiteral("bash"), {SetupScript()}, 120000).has_value());
        shown.clear();
        QTest::mouseClick(p.QvBtnPrint1, Qt::LeftButton);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
        EXPECT_FALSE(Printer().Printing());
    });
    EXPECT_GT(OneFinishedJob(lastBefore), 0);
    EXPECT_TRUE(form->isVisible());
}

// The queue stops while a document is being drawn: the end of the document
// is refused and nothing reaches the queue.
TEST_F(CupsPrinting, QueueStoppedDuringTheDocumentRefusesItsEnd)
{
    const int index = int(Printer().Printers().indexOf(queue));
    ASSERT_GE(index, 0);
    Printer().SetPrinterIndex(index);
    Printer().SetTitle(QStringLiteral("Zelvar stopped meanwhile"));
    const int lastBefore = LastJobId(queue);
    Printer().BeginDoc();
    Printer().Canvas().TextOut(0, 0, QStringLiteral("never printed"));
    queueChanged = true;
    ASSERT_TRUE(RunTool(QStringLiteral("cupsdisable"), {queue}).has_value());
    EXPECT_THROW(Printer().EndDoc(), EPrinter);
    EXPECT_FALSE(Printer().Printing());
    EXPECT_TRUE(JobsAfter(queue, lastBefore).isEmpty());
}

// A landscape document reaches the printer turned once.
TEST_F(CupsPrinting, LandscapeDocumentArrivesTurnedOnce)
{
    const int index = int(Printer().Printers().indexOf(queue));
    ASSERT_GE(index, 0);
    Printer().SetPrinterIndex(index);
    Printer().SetOrientation(poLandscape);
    Printer().SetTitle(QStringLiteral("Zelvar landscape"));
    const int lastBefore = LastJobId(queue);
    Printer().BeginDoc();
    Printer().Canvas().TextOut(0, 0, QStringLiteral("Landscape sample"));
    Printer().EndDoc();
    const int job = OneFinishedJob(lastBefore);
    ASSERT_GT(job, 0);
    const QString pdf = OutputPdf(outDir, job);
    ASSERT_FALSE(pdf.isEmpty());
    // On the portrait paper the line runs up the page: turned a quarter to
    // the left, as landscape prints, not upside down or twice.
    const auto words = PdfWords(pdf);
    ASSERT_EQ(words.size(), 2) << PdfText(pdf).toStdString();
    EXPECT_EQ(words[0].first, "Landscape");
    EXPECT_EQ(words[1].first, "sample");
    const QRectF first = words[0].second, second = words[1].second;
    EXPECT_GT(first.height(), first.width());
    EXPECT_LT(second.bottom(), first.top()) << "the second word stands above the first";
}

// An aborted document never reaches the queue.
TEST_F(CupsPrinting, AbortedDocumentIsNotSpooled)
{
    const int index = int(Printer().Printers().indexOf(queue));
    ASSERT_GE(index, 0);
    Printer().SetPrinterIndex(index);
    const int lastBefore = LastJobId(queue);
    Printer().BeginDoc();
    Printer().Canvas().TextOut(0, 0, QStringLiteral("never printed"));
    Printer().NewPage();
    Printer().Abort();
    EXPECT_FALSE(Printer().Printing());
    EXPECT_TRUE(Printer().Aborted());
    EXPECT_TRUE(JobsAfter(queue, lastBefore).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CupsQueueFault,
    ::testing::Values(QueueFault{"Disabled", {QStringLiteral("cupsdisable"), QStringLiteral("%q")},
                                 "Der Druckauftrag konnte nicht gestartet werden", "The printer %q does not take documents now."},
                      QueueFault{"Removed", {QStringLiteral("lpadmin"), QStringLiteral("-x"), QStringLiteral("%q")},
                                 "Der Druckauftrag konnte nicht gestartet werden", "The printer %q does not take documents now."},
                      // A queue that takes no jobs (cupsreject) refuses the finished document.
                      QueueFault{"Rejecting", {QStringLiteral("cupsreject"), QStringLiteral("%q")},
                                 "Der Druckauftrag konnte nicht abgeschlossen werden", "The printer %q did not take the document."}),
    [](const ::testing::TestParamInfo<QueueFault> &info) { return std::string(info.param.name); });

} // namespace
