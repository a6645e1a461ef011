// The font the main window shows: its names and installed state on the
// labels, the sample and the character display drawn in it, and its facts
// (coverage verdict, the character's mark, the facts tooltip), read once the
// program is idle.
#include "app/mainwindow.h"

#include "dialogs/messagedialogs.h"
#include "fontres/fontloader.h"
#include "platform/system/filenames.h"
#include "platform/system/strings.h"
#include "platform/widgets/screen.h"
#include "report/specimen.h"
#include "platform/system/translation.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

void TFormZelvar::ShowFontFile(const QString &fileName, int face)
{
    Screen().SetCursor(crHourGlass);
    if (fileName.isEmpty()) {
        FontLoader->RemoveAllFonts();
        ResetFontDisplay();
    } else if (FontLoader->LoadInstead(fileName, face)
               || (face == 0 && FontLoader->AllFontFiles() && FontLoader->LoadFirstReadableFaceInstead(fileName))) {
        ShowFont(TShownFont::OfLoadedFile(*FontLoader, 0, FontLoader->AllFontFiles()));
    } else {
        Screen().SetCursor(crDefault);
        ShowErrorBox(LoadStr(2003));
        ResetFontDisplay();
        // Which file, and why.
        StatusBar1->showMessage(FontLoadProblem(fileName, face, DisplayFileName(QFileInfo(fileName).fileName())));
    }
    Screen().SetCursor(crDefault);
}

void TFormZelvar::ShowFont(const TShownFont &font)
{
    shown_ = font;
    charFont_ = font;
    SetAutoSizeCaption(LabelFontName, font.Family());
    SetFontStyleCaption(font.Style());
    SetAutoSizeCaption(LabelFontInstalled, font.Installed() ? LoadStr(2001) : QString());
    if (font.File().isEmpty()) {
        // An installed family: the install button is left as it is.
        SpeedButtonUninstall->setEnabled(true);
    } else {
        SpeedButtonInstall->setEnabled(!font.Installed());
        ShowFaces();
    }
    // A file's face is drawn by the family private to its load.
    SetSampleFamily(font.DrawFamily(), true);
    SetCharFamily(font.DrawFamily());
    ReadFontFactsWhenIdle();
    SpeedButtonDrucken->setEnabled(PrintingPossible());
    FollowInInspector();
}

void TFormZelvar::ShowFaces()
{
    ComboBoxFace->clear();
    if (!shown_ || shown_->Faces().isEmpty()) {
        ComboBoxFace->setVisible(false);
        return;
    }
    const QList<TFontFaceName> &faces = shown_->Faces();
    // Only the fonts that can be read are offered; each keeps its number.
    for (qsizetype i = 0; i < faces.size(); ++i)
        if (faces.at(i).loads)
            ComboBoxFace->addItem(QStringLiteral("%1: %2 %3").arg(i + 1).arg(faces.at(i).family, faces.at(i).style).trimmed(),
                                  int(i));
    ComboBoxFace->setCurrentIndex(ComboBoxFace->findData(shown_->Face()));
    ComboBoxFace->setVisible(true);
}

void TFormZelvar::ResetFontDisplay()
{
    ComboBoxFace->clear();
    ComboBoxFace->setVisible(false);
    shown_.reset();
    factsPending_ = false;
    factsTimer_->stop();
    SetSampleFamily(QStringLiteral("Arial"), false);
    LabelFontName->setToolTip(QString());
    UpdateCoverage();
    SetAutoSizeCaption(LabelFontName, QString());
    SetFontStyleCaption(QString());
    SetAutoSizeCaption(LabelFontInstalled, QString());
    SpeedButtonDrucken->setEnabled(false);
    SpeedButtonInstall->setEnabled(false);
    SpeedButtonUninstall->setEnabled(false);
    FollowInInspector();
}

void TFormZelvar::SetSampleFamily(const QString &family, bool alone)
{
    Memo1->setFont(FontOfFamily(Memo1->font(), family, alone));
}

void TFormZelvar::SetCharFamily(const QString &family)
{
    LabelChar->setFont(FontOfFamily(LabelChar->font(), family, true));
}

void TFormZelvar::SetFontStyleCaption(const QString &style)
{
    SetAutoSizeCaption(LabelFontStyle, style);
    LabelFontStyle->move(LabelFontName->x() + LabelFontName->width() + (LabelFontName->text().isEmpty() ? 0 : 4),
                         LabelFontName->y());
}

// ---- facts ------------------------------------------------------------------------------

void TFormZelvar::ReadFontFactsWhenIdle()
{
    factsPending_ = true;
    // The tooltip text is made when it is asked for (eventFilter).
    LabelFontName->setToolTip(QString());
    factsTimer_->start();
}

void TFormZelvar::ReadPendingFontFacts()
{
    if (!factsPending_)
        return;
    factsPending_ = false;
    factsTimer_->stop();
    if (shown_)
        shown_->Facts();
    UpdateCoverage();
    MarkCharacter();
}

const TFontFacts *TFormZelvar::SampleFacts()
{
    ReadPendingFontFacts();
    return shown_ ? shown_->Facts() : nullptr;
}

QString TFormZelvar::FontFactsText()
{
    const TFontFacts *facts = SampleFacts();
    if (!facts)
        return {};
    QStringList tip;
    for (const TFactLine &line : FontFactLines(*facts)) {
        QString value = line.value.simplified();
        if (value.size() > 160) // the licence text is long: its start is enough here
            value = value.left(160) + QStringLiteral("...");
        tip << Tr(line.label) + QStringLiteral(": ") + value;
    }
    return tip.join(QLatin1Char('\n'));
}

void TFormZelvar::UpdateCoverage()
{
    const TFontFacts *facts = SampleFacts();
    if (!facts) {
        LabelCoverage->clear();
        LabelCoverage->setToolTip(QString());
        return;
    }
    const TCoverageVerdict verdict = CoverageVerdict(*facts, Memo1->toPlainText());
    LabelCoverage->setText(verdict.summary);
    LabelCoverage->setToolTip(verdict.details);
}

void TFormZelvar::MarkCharacter()
{
    ReadPendingFontFacts();
    const TFontFacts *facts = charFont_ ? charFont_->Facts() : nullptr;
    const QString ch = LabelChar->text();
    const bool lacking = facts && !ch.isEmpty() && !facts->Covers(ch.at(0).unicode());
    // Greyed with a note, rather than the font's empty box or nothing.
    LabelChar->setEnabled(!lacking);
    LabelChar->setToolTip(lacking ? Tr(QStringLiteral("U+%1 is not in this font"))
                                        .arg(QString::number(ch.at(0).unicode(), 16).toUpper().rightJustified(4, u'0'))
                                  : QString());
    SetAutoSizeCaption(LabelCharNote, lacking ? Tr(QStringLiteral("not in this font")) : QString());
}
