// The About window: program name, version and copyright, with mail and web
// links.
#include "about/aboutwindow.h"

#include "about/version.h"
#include "controls/linklabel.h"
#include "dialogs/messagedialogs.h"
#include "platform/system/application.h"
#include "platform/widgets/resourceimages.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"
#include "util/fileutils.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFormAbout2 *FormAbout2 = nullptr;

namespace {

// RefitAutoSizeLabels finds its labels by this property. A label without it reads as false and
// keeps its size.
const char *const autoSizeProperty = "AutoSize";

// Sizes are in pixels, like the geometry below, so the text keeps its proportion to the fixed
// boxes whatever the screen's resolution.
QFont pixelFont(const QString &family, int pixelHeight)
{
    QFont f(family);
    f.setPixelSize(pixelHeight);
    return f;
}

} // namespace

TFormAbout2::TFormAbout2(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FormAbout2"));
    // Fixed single border; of the caption buttons only the system menu with its close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    move(291, 185);
    setFixedSize(342, 168);
    // Tag 1 keeps the window out of the window placement file.
    SetTag(this, 1);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(10, 10, 120, 125);

    LabelCopyR = new QLabel(QStringLiteral("\u00A9"), this);
    LabelCopyR->setObjectName(QStringLiteral("LabelCopyR"));
    LabelCopyR->setProperty(autoSizeProperty, true);
    LabelCopyR->setTextFormat(Qt::PlainText);
    LabelCopyR->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    // Drawn in the palette's text colour: black on the usual light window,
    // light under a dark palette, where black would be unreadable.
    LabelCopyR->setGeometry(140, 10, 8, 16);

    QFont linkFont = pixelFont(QStringLiteral("Courier New"), 13);
    linkFont.setUnderline(true);

    QvLblMail = new TQvLbl(this);
    QvLblMail->setObjectName(QStringLiteral("QvLblMail"));
    QvLblMail->setGeometry(140, 27, 160, 16);
    QvLblMail->setFont(linkFont);
    // As a stored form loads them: the caption first, then the stored URL.
    QvLblMail->SetCaption(ContactMailAddress);
    // Only a first value: FormCreate replaces it with a mailto address that carries a subject.
    QvLblMail->SetURL(ContactMailAddress);

    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    // Keeps its 201 by 46 box and wraps inside it; RefitAutoSizeLabels passes it over.
    LabelInfo->setProperty(autoSizeProperty, false);
    LabelInfo->setWordWrap(true);
    LabelInfo->setGeometry(140, 75, 201, 46);

    QvLbl1 = new TQvLbl(this);
    QvLbl1->setObjectName(QStringLiteral("QvLbl1"));
    QvLbl1->setGeometry(140, 46, 184, 16);
    QvLbl1->setFont(linkFont);
    QvLbl1->SetCaption(WebAddress);
    QvLbl1->SetURL(WebAddress);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(193, 140, 75, 25);
    BitBtn1->setDefault(true);
    // Ends the exec() in ShowModal, which returns mrOk to its caller.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
    setFocusProxy(BitBtn1);

    FormCreate();
    FormAbout2 = this;
}

TFormAbout2::~TFormAbout2()
{
    // Compared first, so that destroying one window does not clear the pointer to another made
    // after it.
    if (FormAbout2 == this)
        FormAbout2 = nullptr;
}

void TFormAbout2::FormCreate()
{
    const QString exe = Application().ExeName();
    setWindowTitle(LoadStr(313) + QLatin1Char(' ') + ExtractBaseName(exe) + QLatin1Char(' ') + ProgramVersion);

    const QDateTime date = FileDateOf(exe);
    // A program file last written in 2024 gives the sign, 2024 and the holder; when the file is
    // not found the year is left out.
    LabelCopyR->setText(date.isValid()
                            ? QStringLiteral("\u00A9 %1 %2").arg(date.date().year()).arg(HolderName)
                            : QStringLiteral("\u00A9 %1").arg(HolderName));

    // The subject is the program file's name, appended as it is.
    QvLblMail->SetURL(QStringLiteral("mailto:") + ContactMailAddress + QStringLiteral("?subject=") +
                      QFileInfo(exe).fileName());

    const QPixmap picture = LoadBitmapResource(QStringLiteral("PELIKRON"));
    Image2->setPixmap(picture);
    // A null picture has size 0 by 0, so the label then keeps the 120 by 125 given in the
    // constructor.
    if (!picture.isNull())
        Image2->resize(picture.size());

    RefitAutoSizeLabels(this);
}

void TFormAbout2::FormShow()
{
    CenterOverActiveForm(this);
}

int TFormAbout2::ShowModal()
{
    return exec();
}

void TFormAbout2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // centring on those would undo a move by the user.
    if (!event->spontaneous())
        FormShow();
    BitBtn1->setFocus();
}

void TFormAbout2::keyPressEvent(QKeyEvent *event)
{
    // OK is the cancel button too: Esc presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through the button closes with mrOk, where QDialog's own handling of Esc would
        // reject the dialog.
        BitBtn1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QDateTime FileDateOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QDateTime t = info.lastModified().toLocalTime();
    const QTime time = t.time();
    // An odd second goes down to the even one before it: 12:30:45.700 becomes 12:30:44. The
    // milliseconds go too, as this QTime constructor sets them to zero.
    t.setTime(QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
    return t;
}

void RefitAutoSizeLabels(QWidget *window)
{
    if (!window)
        return;
    // The search is recursive, so labels inside nested widgets are refitted as well.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->property(autoSizeProperty).toBool())
            continue;
        if (auto *link = qobject_cast<TQvLbl *>(label)) {
            link->SetAutoSize(false);
            link->SetAutoSize(true);
        } else {
            label->adjustSize();
        }
    }
}
