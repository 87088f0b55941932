// Draws every picture of the table into a folder as PNG files, with the .qrc that
// embeds them.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include "resources/art/art.h"

std::vector<ArtEntry>& ArtTable()
{
    static std::vector<ArtEntry> table;
    return table;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarnwick_artgen OUTPUT_DIR\n");
        return 2;
    }
    QGuiApplication app(argc, argv);  // fonts for the pictures that hold text
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    QFile qrc(dir + QStringLiteral("/art.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/art\">\n";
    for (const ArtEntry& entry : ArtTable()) {
        QImage image(entry.width, entry.height, QImage::Format_ARGB32);
        image.fill(entry.keyed ? kArtKey : 0xFF000000u);
        if (entry.draw)
            entry.draw(image);
        if (image.width() != entry.width || image.height() != entry.height) {
            std::fprintf(stderr, "artgen: %s drawn at the wrong size\n", entry.name.c_str());
            return 1;
        }
        if (!entry.alpha)
            image = image.convertToFormat(QImage::Format_RGB32);
        const QString file = QString::fromStdString(entry.name) + QStringLiteral(".png");
        if (!image.save(dir + QLatin1Char('/') + file, "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", entry.name.c_str());
            return 1;
        }
        out << "    <file>" << file << "</file>\n";
    }
    out << "  </qresource>\n</RCC>\n";
    return 0;
}
