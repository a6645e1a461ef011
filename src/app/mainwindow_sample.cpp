// The main window's sample formatting (bold, italic, underline, size) and
// the character strip (code field, arrows, character).
#include "app/mainwindow.h"

#include "controls/numedit.h"
#include "platform/system/ansi.h"
#include "platform/system/formatsettings.h"
#include "platform/system/types.h"
#include "platform/widgets/spinedit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

void TFormZelvar::SetSampleStyle(QToolButton *button, int style)
{
    QFont f = Memo1->font();
    const bool on = button->isChecked();
    switch (style) {
    case fsBold: f.setBold(on); break;
    case fsItalic: f.setItalic(on); break;
    case fsUnderline: f.setUnderline(on); break;
    }
    Memo1->setFont(f);
}

void TFormZelvar::SpeedButtonBoldClick() { SetSampleStyle(SpeedButtonBold, fsBold); }

void TFormZelvar::SpeedButtonItalicClick() { SetSampleStyle(SpeedButtonItalic, fsItalic); }

void TFormZelvar::SpeedButtonUnderlineClick() { SetSampleStyle(SpeedButtonUnderline, fsUnderline); }

void TFormZelvar::SpinEditFontSizeChange()
{
    if (SpinEditFontSize->text().trimmed().isEmpty())
        return;
    const int size = SpinEditFontSize->Value();
    if (size < SpinEditFontSize->MinValue())
        return;
    // No upper test: 97 to 99 are shown while typing; leaving the box clamps.
    QFont f = Memo1->font();
    f.setPointSize(size);
    Memo1->setFont(f);
}

void TFormZelvar::SpinEditFontSizeExit()
{
    if (SpinEditFontSize->text().trimmed().isEmpty())
        SpinEditFontSize->SetValue(SpinEditFontSize->MinValue());
    else if (SpinEditFontSize->Value() < SpinEditFontSize->MinValue())
        SpinEditFontSize->SetValue(SpinEditFontSize->MinValue());
}

void TFormZelvar::QvNumEditASCIIKeyUp(int key)
{
    if (key == VK_RETURN) {
        LabelChar->setText(AnsiChar(int(QvNumEditASCII->Value())));
        MarkCharacter();
    }
}

void TFormZelvar::UpDown1Click()
{
    std::int32_t code = 0;
    LabelChar->setText(TryStrToInt(QvNumEditASCII->text(), code) ? AnsiChar(code) : QString());
    MarkCharacter();
}

QStringList TFormZelvar::SampleLines() const
{
    // Like a multi-line edit's line list: an empty text has no lines, and a
    // final line break does not start another line.
    QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}
