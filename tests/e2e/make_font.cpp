// Writes a copy of a TrueType font that names another family, so that the
// end-to-end run selects a font that is surely not installed.
// Usage: e2e_make_font <source.ttf> <family> <target.ttf>
#include "support/fonttestdata.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <source.ttf> <family> <target.ttf>\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = WithFamilyName(in.readAll(), QString::fromUtf8(argv[2]));
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "%s is no TrueType font with a name table\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
