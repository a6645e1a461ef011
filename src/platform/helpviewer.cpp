/*
 * Shows a help file in one shared text browser, created on first use and pointed at a topic
 * through a "context" anchor, such as context12 for 12.
 */
#include "platform/helpviewer.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>

void ShowHelpTopic(const QString &helpFile, int context)
{
    if (!QFileInfo(helpFile).isFile()) {
        QMessageBox::warning(nullptr, QStringLiteral("Help"),
                             QStringLiteral("The help file %1 cannot be found.").arg(helpFile));
        return;
    }
    static QTextBrowser *viewer = nullptr;
    if (!viewer) {
        viewer = new QTextBrowser;
        // Closing must only hide the window, because the static pointer is used again next time.
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        viewer->resize(640, 520);
    }
    QUrl url = QUrl::fromLocalFile(helpFile);
    url.setFragment(QStringLiteral("context%1").arg(context));
    viewer->setSource(url);
    viewer->setWindowTitle(QStringLiteral("Zelvar Help"));
    viewer->show();
    viewer->raise();
}
