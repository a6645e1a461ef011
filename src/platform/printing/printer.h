#pragma once

// The program-wide printer object: CUPS destinations and the PDF printer,
// documents and pages.

#include "platform/printing/paintercanvas.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QPainter;
class QPagedPaintDevice;
class QTemporaryFile;
class QThread;
class TPdfOutput;
class TPrinterCanvas;

enum TPrinterOrientation : std::uint8_t { poPortrait = 0, poLandscape = 1 };

// Capability queries of the printer's device context.
enum TDeviceCap : int {
    HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
    LOGPIXELSX = 88, LOGPIXELSY = 90,
    PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113
};

// A printer that exists only for tests: chosen resolution, paper and
// unprintable edges. Its documents are recorded page by page (see
// TPrinter::Documents). It can be told to refuse a document step.
struct TVirtualPrinter
{
    QString Name;
    int DpiX = 300;
    int DpiY = 300;
    QSizeF PaperMM{210.0, 297.0};  // portrait paper, millimetres
    double EdgeLeftMM = 0.0;       // unprintable edges in portrait, millimetres
    double EdgeTopMM = 0.0;
    double EdgeRightMM = 0.0;
    double EdgeBottomMM = 0.0;
    bool RefuseBeginDoc = false;
    bool RefuseNewPage = false;
    bool RefuseEndDoc = false;
};

// A document a virtual printer received.
struct TPrintedDocument
{
    QString PrinterName;
    QString Title;
    int Copies = 1;
    TPrinterOrientation Orientation = poPortrait;
    bool Aborted = false;
    std::vector<std::shared_ptr<TMetafile>> Pages;
};

// The program-wide printer object: the list of printers (the CUPS
// destinations and one PDF printer), the current printer and its settings,
// its capabilities, its drawing surface and the document calls. Failures
// raise EPrinter.
class TPrinter final
{
public:
    static TPrinter &instance();
    ~TPrinter();

    // Display names of the installed printers, in order. EPrinter when the
    // list cannot be obtained.
    QStringList Printers();

    // Reads the system's printer list on a thread of its own, so that the
    // caller need not wait for CUPS (the program's start, say). Afterwards
    // ready is called from context's event loop, unless context is gone
    // first, and Printers() answers without waiting; Printers() called
    // earlier waits for the read. With the list already known (or virtual)
    // ready is just queued. ready may come more than once.
    void LoadListInBackground(QObject *context, std::function<void()> ready);
    // Waits for a background read of the list and forgets its result; the
    // program calls it before its application object goes. A read that has
    // not ended within a second (a print server that never answers) is left
    // to itself: false then, and the program should end without waiting.
    bool DropBackgroundList();
    // Whether the list is known, so that Printers() answers at once.
    bool ListKnown() const;
    // Waits at most msecs for the list, reading it in the background if
    // that has not begun; true when it is known. Never waits longer, however
    // long the print server stays silent.
    bool WaitForList(int msecs);
    // How long a call that needs the list (Printers(), the printer index and
    // settings) waits for it at most, milliseconds. A print server that has
    // not answered by then counts as silent: the list is then the PDF
    // printer alone (GoOnWithoutList) until the server answers.
    int ListWaitLimit() const { return listWaitMs_; }
    void SetListWaitLimit(int msecs) { listWaitMs_ = msecs; }
    // The message of the EPrinter raised when the list cannot be had at all.
    static QString ListUnavailableText();
    // Printing goes on without the print server: until its read ends, the
    // list is the PDF printer alone, and chosen; when the read ends, the
    // server's printers join the list and the PDF printer stays chosen.
    // Nothing happens when the list is known.
    void GoOnWithoutList();
    // Whether the list is the PDF printer alone for want of the server.
    bool WithoutServer() const { return withoutServer_; }
    // True once, the first time the list was made without the server, so
    // that the user is told once.
    bool TakeSilentServerNotice();
    // The print server the system's list comes from, as CUPS names it
    // ("localhost", a host and port, a socket's path).
    static QString PrintServerName();

    // The current printer; -1 selects the default. Reading resolves -1.
    int PrinterIndex();
    void SetPrinterIndex(int index);
    // Name of the current printer.
    QString PrinterName();

    // Capability query of the current printer (orientation applied).
    int GetDeviceCaps(TDeviceCap cap);
    TDeviceMetrics Metrics();
    // The printing offset: top-left of the printable area on the paper, printer pixels.
    QPoint PrintingOffset();
    int PageWidth() { return GetDeviceCaps(HORZRES); }
    int PageHeight() { return GetDeviceCaps(VERTRES); }

    // The drawing surface: measures outside a document, draws on the current
    // page inside one. Its origin is the top-left of the printable area.
    TCanvas &Canvas();

    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    int Copies();
    void SetCopies(int copies);
    TPrinterOrientation Orientation();
    void SetOrientation(TPrinterOrientation orientation);

    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return printing_; }
    bool Aborted() const { return aborted_; }
    int PageNumber() const { return pageNumber_; }

    // The PDF printer: its name in the list, and the file it writes. With no
    // file set, the user is asked for one when a document starts.
    static QString PdfPrinterName();
    void SetPdfOutputFile(const QString &path) { pdfOutputFile_ = path; }
    QString PdfOutputFile() const { return pdfOutputFile_; }
    // The name of a document without a title (the family a sheet shows): the
    // PDF printer suggests its file by it and writes it as the PDF's title.
    void SetFallbackDocName(const QString &name) { fallbackDocName_ = name; }

    // Test hooks: replace the printer list by virtual printers (an empty list
    // means no printer at all); make the list unobtainable; back to the real list.
    void UseVirtualPrinters(const QList<TVirtualPrinter> &printers, int defaultIndex = 0);
    void SetPrinterListFails(bool fails) { listFails_ = fails; }
    void UseSystemPrinters();
    // Documents the virtual printers received, oldest first.
    const std::vector<TPrintedDocument> &Documents() const { return documents_; }
    void ClearDocuments() { documents_.clear(); }

private:
    TPrinter();
    struct Entry;
    struct SystemList;
    static SystemList QuerySystemList();
    void StartListRead();
    void LoadList();
    // Takes the finished read's list, the PDF printer last.
    void TakeSystemList();
    int DefaultIndex();
    Entry &Current();
    void ResetSettings();
    void CheckNotPrinting() const;

    std::vector<Entry> entries_;
    bool listLoaded_ = false;
    // A read of the system list in the background, and where it puts its result.
    std::unique_ptr<QThread> listThread_;
    std::shared_ptr<SystemList> listResult_;
    int listWaitMs_ = 500;
    bool withoutServer_ = false;   // the list is the PDF printer alone until the read ends
    bool silentNotice_ = false;    // the user is still to be told of the silent server
    bool virtual_ = false;
    bool listFails_ = false;
    int defaultIndex_ = -1;
    int index_ = -1;               // -1: the default
    QString title_;
    int copies_ = 1;
    TPrinterOrientation orientation_ = poPortrait;
    QString pdfOutputFile_;
    QString fallbackDocName_;

    bool printing_ = false;
    bool aborted_ = false;
    int pageNumber_ = 0;
    std::unique_ptr<TPrinterCanvas> canvas_;
    std::unique_ptr<QPagedPaintDevice> device_; // the document's: a CUPS printer or the PDF writer
    std::unique_ptr<QTemporaryFile> spoolFile_;   // a CUPS document until it is spooled
    std::unique_ptr<TPdfOutput> pdfOutput_;       // a PDF until it is complete
    std::unique_ptr<QPainter> painter_;
    std::vector<TPrintedDocument> documents_;
};

inline TPrinter &Printer() { return TPrinter::instance(); }
