// The program-wide printer object: CUPS destinations and the PDF printer,
// documents and pages.
#include "platform/printing/printer.h"

#include "platform/printing/pdfoutput.h"

#include "platform/system/errors.h"
#include "platform/system/filenames.h"
#include "platform/system/replacefile.h"
#include "platform/system/translation.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrinterIndexError = QStringLiteral("Druckerindex außerhalb des zulässigen Bereichs");
const QString kNoDefaultPrinter = QStringLiteral("Es ist kein Standarddrucker gewählt");
const QString kPrinting = QStringLiteral("Drucken läuft");
const QString kNotPrinting = QStringLiteral("Drucker druckt momentan nicht");
const QString kCannotStart = QStringLiteral("Der Druckauftrag konnte nicht gestartet werden");
const QString kCannotNewPage = QStringLiteral("Es konnte keine neue Seite begonnen werden");
const QString kCannotEnd = QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden");
const QString kListUnavailable = QStringLiteral("Die Druckerliste ist nicht verfügbar");

// A printer error: the class library's text, and on a line of its own what
// happened, in the user's words (which file, which printer, why).
EPrinter PrinterError(const QString &text, const QString &what)
{
    return EPrinter(what.isEmpty() ? text : text + QLatin1Char('\n') + what);
}

QString FileReason(const QString &file, const QString &reason)
{
    return Tr(QStringLiteral("%1 cannot be written: %2")).arg(file, reason);
}

QString QueueNotReady(const QString &queue)
{
    return Tr(QStringLiteral("The printer %1 does not take documents now.")).arg(queue);
}

int MMToPixels(double mm, int dpi)
{
    return int(std::lround(mm * dpi / 25.4));
}

int PixelsToMM(int px, int dpi)
{
    return dpi > 0 ? int(std::lround(px * 25.4 / dpi)) : 0;
}

} // namespace

// The printer's drawing surface. Outside a document it only measures; in a
// document it draws through the document's painter (CUPS, PDF) or records
// the page of a virtual printer.
class TPrinterCanvas final : public TCanvas
{
public:
    void Attach(QPainter *painter) { painter_ = painter; }
    void Record(TMetafile *page, const TDeviceMetrics &reference)
    {
        recorder_.reset();
        if (page)
            recorder_ = std::make_unique<TPrnMetafileCanvas>(*page, reference);
    }
    void Detach()
    {
        painter_ = nullptr;
        recorder_.reset();
    }

    void TextOut(int x, int y, const QString &text) override { Target()->TextOut(x, y, text); }
    void DrawGlyphs(int x, int y, const std::shared_ptr<const TGlyphDrawing> &glyphs) override
    {
        Target()->DrawGlyphs(x, y, glyphs);
    }
    void Rectangle(int x1, int y1, int x2, int y2) override { Target()->Rectangle(x1, y1, x2, y2); }
    void FillRect(const QRect &rect) override { Target()->FillRect(rect); }
    void StretchDraw(const QRect &rect, const TMetafile &page) override { Target()->StretchDraw(rect, page); }

protected:
    void DrawLine(const QPoint &from, const QPoint &to) override
    {
        TCanvas *t = Target();
        t->MoveTo(from.x(), from.y());
        t->LineTo(to.x(), to.y());
    }

private:
    // The surface that receives the next operation, with this one's font, pen and brush.
    TCanvas *Target()
    {
        TCanvas *t = recorder_ ? static_cast<TCanvas *>(recorder_.get()) : &painterCanvas_;
        if (!recorder_)
            painterCanvas_.SetPainter(painter_);
        t->Font() = Font();
        t->Pen() = Pen();
        t->Brush() = Brush();
        return t;
    }

    QPainter *painter_ = nullptr;
    TPainterCanvas painterCanvas_;
    std::unique_ptr<TPrnMetafileCanvas> recorder_;
};

struct TPrinter::Entry
{
    QString name;
    enum Kind { Cups, Pdf, Virtual } kind = Cups;
    TVirtualPrinter virt;
    // Capabilities by orientation, measured on first use.
    bool measured[2] = {false, false};
    TDeviceMetrics metrics[2];
};

TPrinter &TPrinter::instance()
{
    static TPrinter printer;
    return printer;
}

TPrinter::TPrinter() : canvas_(std::make_unique<TPrinterCanvas>()) {}

TPrinter::~TPrinter()
{
    DropBackgroundList();
    if (painter_ && painter_->isActive())
        painter_->end();
}

QString TPrinter::PdfPrinterName()
{
    return QStringLiteral("PDF");
}

// The CUPS destinations and the default one, as Qt's print support reports them.
struct TPrinter::SystemList
{
    QStringList names;
    QString defaultName;
};

// Safe on any thread, one at a time: it touches nothing of the printer object.
TPrinter::SystemList TPrinter::QuerySystemList()
{
    SystemList list;
    list.defaultName = QPrinterInfo::defaultPrinterName();
    list.names = QPrinterInfo::availablePrinterNames();
    return list;
}

void TPrinter::StartListRead()
{
    if (listThread_)
        return;
    auto result = std::make_shared<SystemList>();
    listResult_ = result;
    listThread_.reset(QThread::create([result] { *result = QuerySystemList(); }));
    listThread_->start();
}

void TPrinter::LoadListInBackground(QObject *context, std::function<void()> ready)
{
    if (!context)
        return;
    if (listLoaded_ || listFails_) {
        QMetaObject::invokeMethod(context, std::move(ready), Qt::QueuedConnection);
        return;
    }
    StartListRead();
    // The end of the read is signalled from its thread: the call is queued to
    // context's thread, and dropped with context.
    QObject::connect(listThread_.get(), &QThread::finished, context, ready);
    // A read that ended before the connection was made calls ready here instead.
    if (listThread_->isFinished())
        QMetaObject::invokeMethod(context, std::move(ready), Qt::QueuedConnection);
}

bool TPrinter::DropBackgroundList()
{
    if (!listThread_)
        return true;
    // CUPS may wait a minute and more on a server that never answers; the
    // read cannot be cut short, so it is left running rather than waited for.
    const bool ended = listThread_->wait(QDeadlineTimer(1000));
    if (ended) {
        listThread_.reset();
    } else {
        QThread *left = listThread_.release();
        QObject::connect(left, &QThread::finished, left, &QObject::deleteLater);
    }
    listResult_.reset();
    return ended;
}

QString TPrinter::ListUnavailableText()
{
    return kListUnavailable;
}

bool TPrinter::ListKnown() const
{
    return listLoaded_ || listFails_ || (listThread_ && listThread_->isFinished());
}

bool TPrinter::WaitForList(int msecs)
{
    if (listLoaded_ || listFails_)
        return true;
    StartListRead();
    return listThread_->wait(QDeadlineTimer(std::max(0, msecs)));
}

void TPrinter::LoadList()
{
    if (listFails_)
        throw EPrinter(kListUnavailable);
    if (withoutServer_) {
        // The server's answer joins the list once it is there, never in the
        // middle of a document.
        if (!printing_ && listThread_ && listThread_->isFinished())
            TakeSystemList();
        return;
    }
    if (listLoaded_)
        return;
    // The list is read on a thread of its own, and never waited for without
    // a bound: a print server may take connections and never answer.
    if (!WaitForList(listWaitMs_)) {
        GoOnWithoutList();
        return;
    }
    TakeSystemList();
}

void TPrinter::TakeSystemList()
{
    const SystemList list = *listResult_;
    listThread_->wait();
    listThread_.reset();
    listResult_.reset();
    // The PDF printer chosen while the server was silent stays chosen, with
    // the capabilities measured for it.
    std::optional<Entry> pdfInUse;
    if (withoutServer_ && !entries_.empty())
        pdfInUse = entries_.back();
    entries_.clear();
    defaultIndex_ = -1;
    for (const QString &name : list.names) {
        Entry e;
        e.name = name;
        e.kind = Entry::Cups;
        if (name == list.defaultName)
            defaultIndex_ = int(entries_.size());
        entries_.push_back(e);
    }
    Entry pdf;
    pdf.name = PdfPrinterName();
    pdf.kind = Entry::Pdf;
    entries_.push_back(pdfInUse ? *pdfInUse : pdf);
    // Without a system default the PDF printer, which every machine has, is the default.
    if (defaultIndex_ < 0)
        defaultIndex_ = int(entries_.size()) - 1;
    if (pdfInUse)
        index_ = int(entries_.size()) - 1;
    withoutServer_ = false;
    listLoaded_ = true;
}

void TPrinter::GoOnWithoutList()
{
    if (listLoaded_ || listFails_ || ListKnown())
        return;
    StartListRead();
    entries_.clear();
    Entry pdf;
    pdf.name = PdfPrinterName();
    pdf.kind = Entry::Pdf;
    entries_.push_back(pdf);
    defaultIndex_ = 0;
    index_ = 0;
    ResetSettings();
    withoutServer_ = true;
    silentNotice_ = true;
    listLoaded_ = true;
}

bool TPrinter::TakeSilentServerNotice()
{
    return std::exchange(silentNotice_, false);
}

QStringList TPrinter::Printers()
{
    LoadList();
    QStringList names;
    for (const Entry &e : entries_)
        names << e.name;
    return names;
}

int TPrinter::DefaultIndex()
{
    LoadList();
    if (defaultIndex_ < 0 || defaultIndex_ >= int(entries_.size()))
        throw EPrinter(kNoDefaultPrinter);
    return defaultIndex_;
}

int TPrinter::PrinterIndex()
{
    // A list that was made without the print server may have grown since.
    if (withoutServer_)
        LoadList();
    if (index_ == -1)
        return DefaultIndex();
    return index_;
}

void TPrinter::CheckNotPrinting() const
{
    if (printing_)
        throw EPrinter(kPrinting);
}

void TPrinter::SetPrinterIndex(int index)
{
    CheckNotPrinting();
    LoadList();
    int resolved;
    if (index == -1)
        resolved = DefaultIndex();
    else if (index < 0 || index >= int(entries_.size()))
        throw EPrinter(kPrinterIndexError);
    else
        resolved = index;
    const int before = index_ == -1 ? defaultIndex_ : index_;
    index_ = index == -1 ? -1 : resolved;
    // Another printer brings its own device settings.
    if (before != resolved)
        ResetSettings();
    canvas_->Font().SetPixelsPerInch(GetDeviceCaps(LOGPIXELSY));
}

QString TPrinter::PrinterName()
{
    return Current().name;
}

TPrinter::Entry &TPrinter::Current()
{
    return entries_[size_t(PrinterIndex())];
}

void TPrinter::ResetSettings()
{
    copies_ = 1;
    orientation_ = poPortrait;
}

namespace {

TDeviceMetrics MeasureVirtual(const TVirtualPrinter &v, TPrinterOrientation o)
{
    // Landscape turns the paper: widths and heights, and the edges, trade places.
    const bool land = o == poLandscape;
    TDeviceMetrics m;
    m.LogPixelsX = land ? v.DpiY : v.DpiX;
    m.LogPixelsY = land ? v.DpiX : v.DpiY;
    const double paperW = land ? v.PaperMM.height() : v.PaperMM.width();
    const double paperH = land ? v.PaperMM.width() : v.PaperMM.height();
    const double left = land ? v.EdgeTopMM : v.EdgeLeftMM;
    const double top = land ? v.EdgeLeftMM : v.EdgeTopMM;
    const double right = land ? v.EdgeBottomMM : v.EdgeRightMM;
    const double bottom = land ? v.EdgeRightMM : v.EdgeBottomMM;
    m.PhysicalWidth = MMToPixels(paperW, m.LogPixelsX);
    m.PhysicalHeight = MMToPixels(paperH, m.LogPixelsY);
    m.PhysicalOffsetX = MMToPixels(left, m.LogPixelsX);
    m.PhysicalOffsetY = MMToPixels(top, m.LogPixelsY);
    m.HorzRes = m.PhysicalWidth - m.PhysicalOffsetX - MMToPixels(right, m.LogPixelsX);
    m.VertRes = m.PhysicalHeight - m.PhysicalOffsetY - MMToPixels(bottom, m.LogPixelsY);
    m.HorzSize = PixelsToMM(m.HorzRes, m.LogPixelsX);
    m.VertSize = PixelsToMM(m.VertRes, m.LogPixelsY);
    return m;
}

TDeviceMetrics MeasureQPrinter(QPrinter &p)
{
    TDeviceMetrics m;
    const int res = p.resolution();
    m.LogPixelsX = res;
    m.LogPixelsY = res;
    const QRect paper = p.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = p.pageRect(QPrinter::DevicePixel).toRect();
    m.PhysicalWidth = paper.width();
    m.PhysicalHeight = paper.height();
    m.PhysicalOffsetX = page.left() - paper.left();
    m.PhysicalOffsetY = page.top() - paper.top();
    m.HorzRes = page.width();
    m.VertRes = page.height();
    m.HorzSize = PixelsToMM(m.HorzRes, res);
    m.VertSize = PixelsToMM(m.VertRes, res);
    return m;
}

// Whether a CUPS destination can take a document now. The printer list is
// read once, so a queue may have been deleted or stopped (cupsdisable) since.
// CUPS takes jobs for a stopped queue without a word, where they would wait
// unseen, and a queue can also go away while a document is being drawn.
bool CupsDestinationReady(const QString &name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return false;
    const QPrinter::PrinterState state = info.state();
    return state != QPrinter::Error && state != QPrinter::Aborted;
}

// The few CUPS calls the program makes itself. The library is loaded with the
// first job, not with the program: with its own dependencies (GnuTLS,
// Kerberos, Avahi) it takes milliseconds to load, and Qt's CUPS support has
// it loaded anyway by the time a job is spooled. Null when it cannot be loaded.
struct CupsCalls
{
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsPrintFile) printFile = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;
};

const CupsCalls *Cups()
{
    static const CupsCalls calls = [] {
        CupsCalls c;
        void *lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return c;
        c.addOption = reinterpret_cast<decltype(&cupsAddOption)>(dlsym(lib, "cupsAddOption"));
        c.printFile = reinterpret_cast<decltype(&cupsPrintFile)>(dlsym(lib, "cupsPrintFile"));
        c.freeOptions = reinterpret_cast<decltype(&cupsFreeOptions)>(dlsym(lib, "cupsFreeOptions"));
        return c;
    }();
    return calls.addOption && calls.printFile && calls.freeOptions ? &calls : nullptr;
}

// Hands a finished document file to a CUPS queue as one job. The job id, 0
// when CUPS refuses it (or cannot be reached).
int SpoolToCups(const QString &queue, const QString &file, const QString &title, int copies,
                TPrinterOrientation orientation, const QString &media)
{
    const CupsCalls *cups = Cups();
    if (!cups)
        return 0;
    cups_option_t *options = nullptr;
    int count = 0;
    if (!media.isEmpty())
        count = cups->addOption("media", media.toUtf8().constData(), count, &options);
    if (copies > 1) {
        count = cups->addOption("copies", QByteArray::number(copies).constData(), count, &options);
        count = cups->addOption("Collate", "True", count, &options);
    }
    if (orientation == poLandscape)
        count = cups->addOption("landscape", "", count, &options);
    // An instance ("queue/instance") prints on its queue.
    const QByteArray dest = queue.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const int job = cups->printFile(dest.constData(), EncodeFileName(file).constData(),
                                    title.toUtf8().constData(), count, options);
    cups->freeOptions(count, options);
    return job;
}

// The device a document is drawn on. The PDF printer writes through Qt's PDF
// writer: a QPrinter, even one for PDF only, asks the print system for its
// printers when it is made, and so would wait for a silent print server.
std::unique_ptr<QPagedPaintDevice> MakeDevice(const QString &name, bool pdf, const QString &pdfFile,
                                              TPrinterOrientation o)
{
    if (pdf) {
        auto w = std::make_unique<QPdfWriter>(pdfFile);
        w->setResolution(kPdfResolution);
        w->setPageLayout(PdfPageLayout(o));
        return w;
    }
    auto p = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    p->setFullPage(false);
    p->setPageOrientation(o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return p;
}

} // namespace

QString TPrinter::PrintServerName()
{
    // CUPS knows where it looks (CUPS_SERVER, client.conf, its socket);
    // the library is loaded already once a list has been asked for. It keeps
    // the name per thread once found: forgetting it first finds it anew.
    using ServerCall = const char *(*)();
    using SetServerCall = void (*)(const char *);
    static void *const lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    const auto server = lib ? reinterpret_cast<ServerCall>(dlsym(lib, "cupsServer")) : nullptr;
    const auto setServer = lib ? reinterpret_cast<SetServerCall>(dlsym(lib, "cupsSetServer")) : nullptr;
    if (setServer)
        setServer(nullptr);
    const char *name = server ? server() : nullptr;
    return name && *name ? QString::fromLocal8Bit(name) : QStringLiteral("localhost");
}

TDeviceMetrics TPrinter::Metrics()
{
    Entry &e = Current();
    const int o = orientation_ == poLandscape ? 1 : 0;
    if (!e.measured[o]) {
        if (e.kind == Entry::Virtual) {
            e.metrics[o] = MeasureVirtual(e.virt, orientation_);
        } else if (e.kind == Entry::Pdf) {
            e.metrics[o] = MeasurePdf(orientation_);
        } else {
            const auto printer = MakeDevice(e.name, false, QString(), orientation_);
            e.metrics[o] = MeasureQPrinter(static_cast<QPrinter &>(*printer));
        }
        e.measured[o] = true;
    }
    return e.metrics[o];
}

int TPrinter::GetDeviceCaps(TDeviceCap cap)
{
    const TDeviceMetrics m = Metrics();
    switch (cap) {
    case HORZSIZE: return m.HorzSize;
    case VERTSIZE: return m.VertSize;
    case HORZRES: return m.HorzRes;
    case VERTRES: return m.VertRes;
    case LOGPIXELSX: return m.LogPixelsX;
    case LOGPIXELSY: return m.LogPixelsY;
    case PHYSICALWIDTH: return m.PhysicalWidth;
    case PHYSICALHEIGHT: return m.PhysicalHeight;
    case PHYSICALOFFSETX: return m.PhysicalOffsetX;
    case PHYSICALOFFSETY: return m.PhysicalOffsetY;
    }
    return 0;
}

QPoint TPrinter::PrintingOffset()
{
    const TDeviceMetrics m = Metrics();
    return QPoint(m.PhysicalOffsetX, m.PhysicalOffsetY);
}

TCanvas &TPrinter::Canvas()
{
    return *canvas_;
}

int TPrinter::Copies()
{
    Current();
    return copies_;
}

void TPrinter::SetCopies(int copies)
{
    CheckNotPrinting();
    Current();
    copies_ = std::max(1, copies);
}

TPrinterOrientation TPrinter::Orientation()
{
    Current();
    return orientation_;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation)
{
    CheckNotPrinting();
    Current();
    orientation_ = orientation;
    canvas_->Font().SetPixelsPerInch(GetDeviceCaps(LOGPIXELSY));
}

void TPrinter::BeginDoc()
{
    CheckNotPrinting();
    Entry &e = Current();
    const TDeviceMetrics m = Metrics();
    if (e.kind == Entry::Virtual) {
        if (e.virt.RefuseBeginDoc)
            throw EPrinter(kCannotStart);
        TPrintedDocument doc;
        doc.PrinterName = e.name;
        doc.Title = title_;
        doc.Copies = copies_;
        doc.Orientation = orientation_;
        doc.Pages.push_back(std::make_shared<TMetafile>());
        documents_.push_back(std::move(doc));
        canvas_->Record(documents_.back().Pages.back().get(), m);
    } else {
        if (e.kind == Entry::Cups && !CupsDestinationReady(e.name))
            throw PrinterError(kCannotStart, QueueNotReady(e.name));
        // A document without a title is named after what it shows (a PDF's title and file).
        const QString docName = title_.isEmpty() && e.kind == Entry::Pdf ? fallbackDocName_ : title_;
        std::unique_ptr<QPagedPaintDevice> p;
        if (e.kind == Entry::Cups) {
            // The document goes to a file of ours and is handed to CUPS only
            // when it is complete, so that an aborted one never reaches the queue.
            auto spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zelvar-print-XXXXXX.job"));
            if (!spool->open())
                throw PrinterError(kCannotStart, FileReason(spool->fileTemplate(), spool->errorString()));
            spool->close();
            auto printer = MakeDevice(e.name, false, QString(), orientation_);
            auto &qprinter = static_cast<QPrinter &>(*printer);
            qprinter.setDocName(docName);
            qprinter.setCopyCount(copies_);
            qprinter.setOutputFileName(spool->fileName());
            p = std::move(printer);
            spoolFile_ = std::move(spool);
        } else {
            QString file = pdfOutputFile_;
            if (file.isEmpty())
                file = AskPdfOutputFile(docName);
            // A cancelled dialog ends the printing quietly.
            if (file.isEmpty())
                throw EAbort();
            auto out = std::make_unique<TPdfOutput>(file);
            if (!out->Open())
                throw PrinterError(kCannotStart, FileReason(out->TargetName(), out->Reason()));
            auto writer = MakeDevice(e.name, true, out->TempName(), orientation_);
            static_cast<QPdfWriter &>(*writer).setTitle(docName);
            p = std::move(writer);
            pdfOutput_ = std::move(out);
        }
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(p.get())) {
            spoolFile_.reset();
            pdfOutput_.reset();
            throw EPrinter(kCannotStart);
        }
        device_ = std::move(p);
        painter_ = std::move(painter);
        canvas_->Attach(painter_.get());
    }
    canvas_->Font().SetPixelsPerInch(m.LogPixelsY);
    printing_ = true;
    aborted_ = false;
    pageNumber_ = 1;
}

void TPrinter::NewPage()
{
    if (!printing_)
        throw EPrinter(kNotPrinting);
    Entry &e = Current();
    if (e.kind == Entry::Virtual) {
        if (e.virt.RefuseNewPage)
            throw EPrinter(kCannotNewPage);
        TPrintedDocument &doc = documents_.back();
        canvas_->Record(nullptr, {});
        doc.Pages.push_back(std::make_shared<TMetafile>());
        canvas_->Record(doc.Pages.back().get(), Metrics());
    } else if (!device_->newPage()) {
        throw EPrinter(kCannotNewPage);
    }
    ++pageNumber_;
}

void TPrinter::EndDoc()
{
    if (!printing_)
        throw EPrinter(kNotPrinting);
    Entry &e = Current();
    if (e.kind == Entry::Virtual) {
        if (e.virt.RefuseEndDoc)
            throw EPrinter(kCannotEnd);
        canvas_->Detach();
    } else {
        if (e.kind == Entry::Cups && !CupsDestinationReady(e.name)) {
            // The queue went away or stopped during the document: nothing is sent.
            Abort();
            throw PrinterError(kCannotEnd, QueueNotReady(e.name));
        }
        canvas_->Detach();
        bool ok = painter_->end();
        painter_.reset();
        QString what;
        if (ok && e.kind == Entry::Cups) {
            ok = SpoolToCups(e.name, spoolFile_->fileName(), title_, copies_, orientation_,
                             device_->pageLayout().pageSize().key()) > 0;
            if (!ok)
                what = Tr(QStringLiteral("The printer %1 did not take the document.")).arg(e.name);
        }
        device_.reset();
        spoolFile_.reset();
        if (e.kind == Entry::Pdf && ok && pdfOutput_ && !pdfOutput_->Commit()) {
            ok = false;
            what = FileReason(pdfOutput_->TargetName(), pdfOutput_->Reason());
        }
        pdfOutput_.reset();
        if (!ok) {
            printing_ = false;
            throw PrinterError(kCannotEnd, what);
        }
    }
    printing_ = false;
    aborted_ = false;
}

void TPrinter::Abort()
{
    if (!printing_)
        throw EPrinter(kNotPrinting);
    canvas_->Detach();
    Entry &e = Current();
    if (e.kind == Entry::Virtual) {
        documents_.back().Aborted = true;
    } else {
        if (auto *printer = dynamic_cast<QPrinter *>(device_.get()))
            printer->abort();
        if (painter_->isActive())
            painter_->end();
        painter_.reset();
        device_.reset();
        spoolFile_.reset();
        // An aborted PDF leaves no half-written file behind, and the file it
        // would have replaced as it was.
        pdfOutput_.reset();
    }
    printing_ = false;
    aborted_ = true;
}

void TPrinter::UseVirtualPrinters(const QList<TVirtualPrinter> &printers, int defaultIndex)
{
    CheckNotPrinting();
    DropBackgroundList();
    entries_.clear();
    for (const TVirtualPrinter &v : printers) {
        Entry e;
        e.name = v.Name;
        e.kind = Entry::Virtual;
        e.virt = v;
        entries_.push_back(e);
    }
    defaultIndex_ = defaultIndex < int(entries_.size()) ? defaultIndex : -1;
    index_ = -1;
    listLoaded_ = true;
    virtual_ = true;
    listFails_ = false;
    withoutServer_ = false;
    silentNotice_ = false;
    ResetSettings();
    if (!entries_.empty() && defaultIndex_ >= 0)
        canvas_->Font().SetPixelsPerInch(GetDeviceCaps(LOGPIXELSY));
}

void TPrinter::UseSystemPrinters()
{
    CheckNotPrinting();
    DropBackgroundList();
    entries_.clear();
    listLoaded_ = false;
    virtual_ = false;
    listFails_ = false;
    withoutServer_ = false;
    silentNotice_ = false;
    index_ = -1;
    ResetSettings();
}
