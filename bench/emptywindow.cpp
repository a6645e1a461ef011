// The least a Qt Widgets program does to show a window: the lower bound of start-up.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(502, 422);
    w.setWindowTitle(QStringLiteral("empty"));
    // "--label": one line of text, so that the font set is loaded as well.
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QLabel(QStringLiteral("The quick brown fox"), &w))->move(10, 10);
    w.show();
    return QApplication::exec();
}
