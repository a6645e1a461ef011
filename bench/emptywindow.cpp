// The least a Qt Widgets program does to show a window: the lower bound of start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(502, 422);
    w.setWindowTitle(QStringLiteral("empty"));
    w.show();
    return QApplication::exec();
}
