// The main window's side of the inspector: a button and Ctrl+I open it, and
// it is told the font shown (the file's face, or the file fontconfig takes
// for an installed family's regular face) and the sample text.

#include "app/mainwindow.h"

#include "inspector/inspectorwindow.h"
#include "platform/fonts/fontfacade.h"
#include "platform/system/translation.h"
#include "report/specimen.h"
#include "util/winrestorer.h"

#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>

namespace {

// A magnifying glass in the text colour of the button.
QIcon InspectorIcon(const QColor &colour)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2));
    p.drawEllipse(QRectF(2, 2, 10, 10));
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(16, 16));
    return QIcon(pixmap);
}

} // namespace

void TFormZelvar::CreateInspectorControls()
{
    SpeedButtonInspector = new QToolButton(Panel4);
    SpeedButtonInspector->setObjectName(QStringLiteral("SpeedButtonInspector"));
    SpeedButtonInspector->setGeometry(256, 5, 25, 25);
    SpeedButtonInspector->setAutoRaise(true);
    SpeedButtonInspector->setIconSize(QSize(18, 18));
    SpeedButtonInspector->setIcon(InspectorIcon(palette().color(QPalette::ButtonText)));
    SpeedButtonInspector->setToolTip(Tr(QStringLiteral("Inspector (Ctrl+I)")));
    SpeedButtonInspector->setAccessibleName(Tr(QStringLiteral("Inspector")));
    SpeedButtonInspector->setAccessibleDescription(
        Tr(QStringLiteral("features, axes, languages and glyphs of the font shown")));
    // Out of the Tab order of the Parts' controls: keyboard users have Ctrl+I.
    SpeedButtonInspector->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButtonInspector, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonInspectorClick);
    auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(key, &QShortcut::activated, this, &TFormZelvar::SpeedButtonInspectorClick);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (inspector_)
            inspector_->SetSampleText(Memo1->toPlainText());
    });
}

void TFormZelvar::SpeedButtonInspectorClick()
{
    const bool made = inspector_ == nullptr;
    if (made) {
        inspector_ = new TFormInspector(this);
        // The program ends with the main window, open inspector or not.
        inspector_->setAttribute(Qt::WA_QuitOnClose, false);
        inspector_->SetSampleText(Memo1->toPlainText());
        // Where it was last time, in the main window's placement file.
        try {
            restorer_->RestoreWin(inspector_);
        } catch (const std::exception &) {
        }
    }
    if (made || !inspector_->isVisible()) {
        inspector_->show();
        FollowInInspector();
    }
    inspector_->raise();
    inspector_->activateWindow();
}

QString TFormZelvar::InspectedFile(int &face) const
{
    face = 0;
    if (!shown_)
        return {};
    face = shown_->Face();
    const QString file = shown_->File();
    return file.isEmpty() ? InstalledFamilyFile(shown_->Family(), &face) : file;
}

void TFormZelvar::FollowInInspector()
{
    if (!inspector_ || !inspector_->isVisible())
        return;
    int face = 0;
    const QString file = InspectedFile(face);
    inspector_->ShowFontFile(file, face);
}

void TFormZelvar::TakeInspectorSettings(TSpecimen &specimen, bool faceWanted) const
{
    int face = 0;
    const QString file = InspectedFile(face);
    if (file.isEmpty())
        return;
    if (inspector_ && inspector_->isVisible()) {
        const std::shared_ptr<const TTextFace> &inspected = inspector_->Face();
        if (inspected && inspected->Valid() && inspected->Path() == file && inspected->FaceIndex() == face) {
            specimen.face = inspected;
            specimen.shaping = inspector_->Settings();
            return;
        }
    }
    if (faceWanted)
        specimen.face = TTextFace::FromFile(file, face);
}
