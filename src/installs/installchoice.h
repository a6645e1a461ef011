#pragma once

// The question the check before installing asks: install beside the
// installed version, replace the one Zelvar installed, install anyway, or
// cancel.

#include <QList>
#include <QString>

class QWidget;

enum class TInstallChoice { Cancel, Beside, Replace, Install };

// A modal dialog (object name "InstallChoice") with the message (a label
// "Message") and one button per offered choice, named after it ("Beside",
// "Replace", "Install", "Cancel"; Cancel is always there and is the
// default). Closing the dialog cancels.
TInstallChoice AskInstallChoice(QWidget *parent, const QString &message, const QList<TInstallChoice> &offered);
