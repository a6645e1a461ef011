// One instance of the program's font loader switching between fonts, as a
// user clicking through a file list does; run twice at once by the font
// loader tests. Arguments: the executable's stand-in directory, the number
// of switches, then the font files. Prints the number of failed loads and
// error boxes, and exits 0 only when there were none.
#include "dialogs/messagedialogs.h"
#include "fontres/fontloader.h"
#include "platform/system/application.h"
#include "platform/system/types.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    Application().SetExeName(args.at(1) + QStringLiteral("/zelvar"));
    const int switches = args.at(2).toInt();
    const QStringList fonts = args.mid(3);
    int boxes = 0;
    SetMessageHook([&boxes](const QString &, TMessageKind) {
        ++boxes;
        return int(mrOk);
    });
    int failed = 0;
    {
        TFontLoader loader;
        for (int i = 0; i < switches; ++i) {
            loader.RemoveAllFonts();
            if (!loader.LoadFont(fonts.at(i % fonts.size())))
                ++failed;
        }
    }
    std::printf("%d %d\n", failed, boxes);
    return failed == 0 && boxes == 0 ? 0 : 1;
}
