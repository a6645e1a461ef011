// The help viewer: the help file shown at a topic.
#include "platform/widgets/helpviewer.h"
#include "platform/system/translation.h"


#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// One viewer for the program, created on first use. It is a top-level window
// of its own; when a modal window asks for help the viewer is made modal too,
// so that it stays usable above it (as the separate help program was).
class THelpViewer final : public QWidget
{
public:
    THelpViewer()
    {
        setWindowTitle(Tr(QStringLiteral("Zelvar Help")));
        // An open help window never keeps the program running.
        setAttribute(Qt::WA_QuitOnClose, false);
        browser_ = new QTextBrowser(this);
        browser_->setOpenExternalLinks(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser_);
        resize(640, 520);
        // Escape and Ctrl+W close it, as they close a help window elsewhere.
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto *shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, this, &QWidget::close);
        }
    }

    QTextBrowser *browser() const { return browser_; }

    void showTopic(const QString &helpFile, int context, const QString &exeDir)
    {
        const QString anchor = QStringLiteral("context%1").arg(context);
        const QString file = LocateHelpFile(helpFile, exeDir);
        if (file.isEmpty() || !QFileInfo(file).isReadable()) {
            browser_->setSource(QUrl());
            browser_->setHtml(Tr(QStringLiteral("<h2>Help is not available</h2><p>The help file "
                                             "<b>%1</b> cannot be found or read.</p>"))
                                  .arg(helpFile.isEmpty() ? Tr(QStringLiteral("(none)"))
                                                          : helpFile.toHtmlEscaped()));
        } else {
            QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
            url.setFragment(anchor);
            browser_->setSource(url, QTextDocument::HtmlResource);
            browser_->scrollToAnchor(anchor);
        }
        const Qt::WindowModality wanted =
            QApplication::activeModalWidget() && QApplication::activeModalWidget() != this
                ? Qt::ApplicationModal
                : Qt::NonModal;
        if (windowModality() != wanted) {
            hide();
            setWindowModality(wanted);
        }
        show();
        raise();
        activateWindow();
    }

private:
    QTextBrowser *browser_;
};

QPointer<THelpViewer> &viewer()
{
    static QPointer<THelpViewer> v;
    return v;
}

} // namespace

QString LocateHelpFile(const QString &helpFile, const QString &exeDir)
{
    if (helpFile.isEmpty())
        return {};
    const QFileInfo given(helpFile);
    if (given.isFile())
        return given.absoluteFilePath();
    const QString name = given.fileName();
    const QString installed =
        QDir::cleanPath(exeDir + QStringLiteral("../share/zelvar/") + name);
    if (QFileInfo(installed).isFile())
        return installed;
    const QString found =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("zelvar/") + name);
    return found;
}

void ShowHelpTopic(const QString &helpFile, int context, const QString &exeDir)
{
    if (!viewer()) {
        viewer() = new THelpViewer;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, viewer().data(), &QObject::deleteLater);
    }
    viewer()->showTopic(helpFile, context, exeDir);
}

QWidget *HelpViewerWindow()
{
    return viewer().data();
}

QTextBrowser *HelpViewerBrowser()
{
    return viewer() ? viewer()->browser() : nullptr;
}
