/*
 * Runs the main window in a sandbox where whatever would block or leave the test is redirected:
 * messages, exceptions and file browser launches end up in string lists. SetUp installs the hooks
 * and the virtual printer before open() creates the window, and TearDown destroys the window
 * before it takes them away. In between, a test drives the window's own controls on fonts copied
 * into fontDir. The derived fixture adds the global preview window, which printToPdf operates from
 * a queued callback.
 */
#include "support/mainwindowfixture.h"

#include "app/mainwindow.h"
#include "dialogs/messagedialogs.h"
#include "platform/system/application.h"
#include "platform/widgets/filectrls.h"
#include "platform/printing/printer.h"
#include "platform/system/shell.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "support/fonttestdata.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::SetUp()
{
    // The hooks capture this fixture, so TearDown has to clear them before it is destroyed. Each
    // message gets the same answer, 1.
    SetMessageHook([this](const QString &msg, TMessageKind kind) {
        (kind == mkError ? errors : infos) << msg;
        return 1;
    });
    Application().SetExceptionHandler([this](const QString &msg) { exceptions << msg; });
    SetFileBrowserLauncher([this](const QString &dir) {
        launched << dir;
        return true;
    });
    TVirtualPrinter a;
    a.Name = QStringLiteral("Virtual A");
    TPrinter::instance().UseVirtualPrinters({a});
    fontDir = sandbox.file(QStringLiteral("fonts-src"));
    QDir().mkpath(fontDir);
}

void MainWindowFixture::TearDown()
{
    // The window goes while the hooks still stand, so that anything its destruction reports still
    // reaches the lists.
    form.reset();
    SetMessageHook({});
    Application().SetExceptionHandler({});
    SetFileBrowserLauncher({});
    TPrinter::instance().SetPdfOutputFile(QString());
    TPrinter::instance().UseSystemPrinters();
}

TFormZelvar &MainWindowFixture::open()
{
    form = std::make_unique<TFormZelvar>();
    form->show();
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Printing is set up from the event loop, once the printer list is read.
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->PrintingSetUp(); }));
    return *form;
}

void MainWindowFixture::closeAndDestroy()
{
    form->close();
    form.reset();
}

void MainWindowFixture::browse(const QString &dir)
{
    form->DirectoryListBox1->SetDirectory(dir);
}

void MainWindowFixture::clickFile(const QString &name)
{
    auto *list = form->FileListBox1;
    const auto items = list->findItems(name, Qt::MatchExactly);
    // A duplicate name fails like a missing one. The assertion leaves only this function, so the
    // calling test goes on without the click.
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    // The click goes to viewport coordinates, where an entry scrolled out of view could not be
    // hit.
    list->scrollToItem(items.first());
    const QRect r = list->visualItemRect(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

QString MainWindowFixture::copySystemFont(const QString &file, const QString &as)
{
    return CopyFontInto(sandbox, file, QStringLiteral("fonts-src/") + as);
}

QString MainWindowFixture::uninstalledFont(const QString &as)
{
    return CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/") + as,
                        QStringLiteral("Zelvar Test"));
}

void MainWindowWithPreview::SetUp()
{
    MainWindowFixture::SetUp();
    CreateFormPreview();
}

void MainWindowWithPreview::TearDown()
{
    MainWindowFixture::TearDown();
    FreeFormPreview();
}

QString MainWindowWithPreview::printToPdf(const QString &name)
{
    TPrinter::instance().UseSystemPrinters();
    const int pdf = int(TPrinter::instance().Printers().indexOf(TPrinter::PdfPrinterName()));
    EXPECT_GE(pdf, 0);
    const QString out = sandbox.file(name);
    TPrinter::instance().SetPdfOutputFile(out);
    form->Report()->SetPrinterIndex(pdf);
    bool seen = false;
    // Queued before the click, because the print button's handler has to run the event loop for
    // the preview to be operated; seen proves that the callback ran during that click.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FormPreview, nullptr);
        seen = true;
        FormPreview->QvBtnPrintAllClick();
        FormPreview->QvBtnExitClick();
    });
    form->SpeedButtonDrucken->click();
    EXPECT_TRUE(seen);
    TPrinter::instance().SetPdfOutputFile(QString());
    return out;
}
