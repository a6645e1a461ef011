// The least a Qt Widgets program does to show a window: the lower bound of start-up.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(502, 422);
    w.setWindowTitle(QStringLiteral("empty"));
    const char *what = argc > 1 ? argv[1] : "";
    // "--label": one line of text, so that the font set is loaded as well.
    if (std::strcmp(what, "--label") == 0)
        (new QLabel(QStringLiteral("The quick brown fox"), &w))->move(10, 10);
    // "--controls": one of each kind of control the main window shows, empty
    // but for a few words, with no pictures: what Qt itself takes to set up
    // and show those kinds the first time.
    // "--needs": the same controls, and what the main window cannot do
    // without besides: its pictures (every bitmap of its resources, read from
    // their files) and the sample in a second installed family.
    const bool needs = std::strcmp(what, "--needs") == 0;
    if (std::strcmp(what, "--controls") == 0 || needs) {
        (new QComboBox(&w))->setGeometry(10, 5, 145, 20);
        auto *list = new QListWidget(&w);
        list->setGeometry(5, 35, 145, 106);
        list->addItems({QStringLiteral("/"), QStringLiteral("  tmp")});
        (new QLabel(QStringLiteral("The quick brown fox"), &w))->move(325, 40);
        (new QCheckBox(QStringLiteral("installed fonts"), &w))->setGeometry(325, 120, 156, 17);
        (new QToolButton(&w))->setGeometry(7, 151, 25, 25);
        (new QLineEdit(QStringLiteral("12"), &w))->setGeometry(115, 154, 46, 22);
        auto *text = new QPlainTextEdit(&w);
        text->setGeometry(0, 181, 502, 180);
        text->setPlainText(QStringLiteral("The quick brown fox jumps over the lazy dog."));
        (new QStatusBar(&w))->setGeometry(0, 403, 502, 19);
        if (needs) {
            text->setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
            const QDir bitmaps(QStringLiteral(ZELVAR_BITMAPS));
            int x = 40;
            for (const QString &name : bitmaps.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
                auto *button = new QToolButton(&w);
                button->setGeometry(x, 151, 25, 25);
                button->setIcon(QIcon(QPixmap(bitmaps.filePath(name))));
                x += 26;
            }
        }
    }
    w.show();
    return QApplication::exec();
}
