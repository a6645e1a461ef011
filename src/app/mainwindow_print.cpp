// The main window's printing: the printer list read in the background, the
// report made when first wanted, the print button with its sheet menu and
// the printer choice.
#include "app/mainwindow.h"

#include "dialogs/messagedialogs.h"
#include "platform/printing/printer.h"
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"
#include "platform/widgets/screen.h"
#include "report/report.h"
#include "report/specimen.h"
#include "platform/system/translation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>

void TFormZelvar::SetUpPrinting()
{
    QStringList printers;
    bool listed = true;
    try {
        printers = TPrinter::instance().Printers();
    } catch (const std::exception &) {
        listed = false;
    }
    // Again when a list made without a silent print server is completed.
    SpeedButtonDruckerAusw->setEnabled(printers.size() > 1);
    if (printingSetUp_)
        return;
    printingSetUp_ = true;
    // Without any printer the report component tells so now, once. Else it
    // is made when first wanted: measuring its fonts takes milliseconds.
    if (!listed || printers.isEmpty())
        Report();
}

TQvReport *TFormZelvar::Report()
{
    SetUpPrinting();
    if (!reportMade_) {
        reportMade_ = true;
        report_.reset(TQvReport::Create());
        // Without it printing stays off for the run.
        if (!report_) {
            SpeedButtonDrucken->setEnabled(false);
            SpeedButtonDruckerAusw->setEnabled(false);
        }
    }
    return report_.get();
}

bool TFormZelvar::PrintingPossible() const
{
    // Until the printer list has come, printing counts as possible (the PDF
    // printer is always there): a selection never waits for the print
    // server. A list without any printer turns printing off when it comes.
    return !reportMade_ || report_ != nullptr;
}

void TFormZelvar::AwaitPrinterList()
{
    TPrinter &printer = TPrinter::instance();
    if (!printer.ListKnown()) {
        // A slow print server: wait for the list a moment under the wait
        // cursor, repainting meanwhile; one that has not answered by then
        // is taken as silent, and printing goes on with the PDF printer.
        Screen().SetCursor(crHourGlass);
        QDeadlineTimer deadline(printer.ListWaitLimit());
        while (!printer.ListKnown() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            printer.WaitForList(int(std::min<qint64>(50, deadline.remainingTime())));
        }
        Screen().SetCursor(crDefault);
        if (!printer.ListKnown())
            printer.GoOnWithoutList();
    }
    if (printer.TakeSilentServerNotice())
        ShowMessageForm(Tr(QStringLiteral("The print server %1 does not answer.")).arg(TPrinter::PrintServerName())
                            + QLatin1Char('\n')
                            + Tr(QStringLiteral("Printing goes to the PDF printer; the other printers can be chosen once the server answers.")),
                        mkWarning, ButtonBit(bnOK), bnOK, true, 0, 0);
}

void TFormZelvar::SpeedButtonDruckenClick()
{
    AwaitPrinterList();
    if (!Report())
        return;
    TQvReport &r = *report_;
    r.SetHeader(QString());
    r.SetFooter(QString());
    r.SetLayout(LayoutBit(loWordWrap));
    TFont &font = r.Font();
    // The face shown, drawn by its own family. A font keeps at most 31
    // characters of a family name and ignores an empty one.
    const QString family = (shown_ ? shown_->DrawFamily() : LabelFontName->text()).left(31);
    if (!family.isEmpty())
        font.SetName(family);
    // The sheet shows the font alone, as the sample does.
    font.SetFontMerging(false);
    const QFont sample = Memo1->font();
    font.SetStyle(TFontStyles((sample.bold() ? fsBold : 0u) | (sample.italic() ? fsItalic : 0u)
                              | (sample.underline() ? fsUnderline : 0u)));
    font.SetSize(sample.pointSize());
    PrintThroughPreview(
        r,
        [&] {
            TSpecimen specimen;
            specimen.family = LabelFontName->text();
            specimen.styleName = LabelFontStyle->text();
            specimen.faceFamily = shown_ ? shown_->DrawFamily() : QString();
            specimen.cffOutlines = shown_ && shown_->CffOutlines();
            specimen.style = font.Style();
            specimen.lines = SampleLines();
            const TSheetKind kind = TSheetKind(sheetKind_);
            TakeInspectorSettings(specimen, kind == skNamedInstances);
            // Only the other sheets show the facts: the sample sheet does not wait for them.
            if (kind != skSampleText && kind != skNamedInstances)
                if (const TFontFacts *facts = SampleFacts())
                    specimen.facts = *facts;
            // The clock is read once, so that date and time always belong together.
            PrintSheets(r, kind, specimen, QDateTime::currentDateTime());
        },
        // A sheet without a title: a PDF of it is named after the family.
        shown_ ? shown_->Name() : LabelFontName->text());
}

void TFormZelvar::SetSheetKind(int kind)
{
    sheetKind_ = std::clamp(kind, 0, SheetKindCount - 1);
    sheetChosen_ = true;
    for (QAction *a : MenuSheets->actions())
        a->setChecked(a->data().toInt() == sheetKind_);
}

void TFormZelvar::SpeedButtonDruckerAuswClick()
{
    AwaitPrinterList();
    if (TQvReport *report = Report())
        report->SelectPrinter(LoadStr(2027), LoadStr(2028));
}
