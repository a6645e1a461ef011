#include "app/startup.h"

#include <QApplication>
#include <QWidget>

int RunZelvar()
{
    QWidget w;
    w.show();
    return QApplication::exec();
}
