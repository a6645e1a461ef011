// Provisional message dialogs; replaced by the full dialog-unit layout.
#include "dialogs/qvdialog.h"

#include "platform/strings.h"

#include <QMessageBox>

bool CenterDialogsOverActiveForm = true;

namespace {
TMessageHook &hook()
{
    static TMessageHook h;
    return h;
}
} // namespace

void SetMessageHook(TMessageHook h)
{
    hook() = std::move(h);
}

std::int16_t ShowMessageForm(const QString &msg, TMessageKind kind, TMessageButtons, TMessageButton, bool,
                             std::int32_t, std::int32_t)
{
    if (hook())
        return std::int16_t(hook()(msg, kind));
    QMessageBox box(kind == mkError ? QMessageBox::Critical : QMessageBox::Information,
                    LoadStr(700 + int(kind)), msg, QMessageBox::Ok);
    box.exec();
    return 1;
}

int ShowErrorBox(const QString &msg)
{
    return ShowMessageForm(msg, mkError, ButtonBit(bnOK), bnOK, true, 0, 0);
}

int ShowInfoBox(const QString &msg)
{
    return ShowMessageForm(msg, mkInformation, ButtonBit(bnOK), bnOK, true, 0, 0);
}

QString IOErrorText(std::int32_t code)
{
    return LoadStr(621) + QLatin1Char(' ') + QString::number(code) + QStringLiteral("\r\n") + LoadStr(code);
}

bool ChooseFromList(const QString &, const QString &, const QStringList &, std::int32_t &, std::int32_t)
{
    return false;
}
