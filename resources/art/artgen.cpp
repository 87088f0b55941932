// Draws every picture of the table into a folder as PNG files, with the .qrc that
// embeds them; with --sheet, also one contact sheet of them all for review by eye.
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "resources/art/art.h"

namespace {

// The PNG bytes as a C++ array definition.
void WriteBytes(QTextStream& out, const QString& id, const QByteArray& bytes)
{
    out << "const uint8_t " << id << "[] = {";
    // Twenty decimal values to a line. The cast through uint8_t matters where char is signed: byte
    // 0x89 would otherwise come out as 4294967177 instead of 137.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out << (i % 20 == 0 ? "\n    " : "") << static_cast<unsigned>(static_cast<uint8_t>(bytes[i])) << ",";
    out << "\n};\n";
}

QImage Draw(const ArtEntry& entry)
{
    QImage image(entry.width, entry.height, QImage::Format_ARGB32);
    // Pixels the entry does not paint stay key-coloured or opaque black, so a picture with alpha
    // has to clear its own background.
    image.fill(entry.keyed ? kArtKey : 0xFF000000u);
    if (entry.draw)
        entry.draw(image);
    return image;
}

// Every picture 4x on a checkerboard (so alpha and the magenta key both show), named.
QImage ContactSheet(const std::vector<std::pair<std::string, QImage>>& pictures)
{
    // Works in two passes: the first only places the pictures, since the sheet's height is known
    // after the last row, and the second paints them.
    constexpr int kZoom = 4, kGap = 12, kLabel = 14, kSheetW = 1400;
    struct Place { int x, y; };
    std::vector<Place> places;
    QFont font;
    font.setPixelSize(10);
    const QFontMetrics fm(font);
    auto label = [](const std::string& name, const QImage& image) {
        return QString::fromStdString(name) + QStringLiteral(" %1x%2").arg(image.width()).arg(image.height());
    };
    int x = kGap, y = kGap, rowH = 0;
    for (const auto& [name, image] : pictures) {
        const int w = std::max(image.width() * kZoom, fm.horizontalAdvance(label(name, image)) + 4);
        const int h = image.height() * kZoom + kLabel;
        // A picture wider than the sheet stays at the start of its row instead of leaving an empty
        // row above it. Pictures of 32x32 with short labels take 128 + 12 pixels each, so nine fit
        // in a row and the next row starts at y = 12 + 142 + 12 = 166.
        if (x + w + kGap > kSheetW && x > kGap) {
            x = kGap;
            y += rowH + kGap;
            rowH = 0;
        }
        places.push_back({x, y});
        x += w + kGap;
        rowH = std::max(rowH, h);
    }
    QImage sheet(kSheetW, y + rowH + kGap, QImage::Format_ARGB32);
    sheet.fill(0xFF606060u);
    QPainter p(&sheet);
    p.setFont(font);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QImage& image = pictures[i].second;
        const QRect target(places[i].x, places[i].y + kLabel, image.width() * kZoom, image.height() * kZoom);
        // Each square covers 2x2 picture pixels at this zoom and is clipped at the picture's edge.
        for (int cy = 0; cy < target.height(); cy += 8)
            for (int cx = 0; cx < target.width(); cx += 8)
                p.fillRect(QRect(target.x() + cx, target.y() + cy, 8, 8).intersected(target),
                           ((cx + cy) / 8) % 2 ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xF4, 0xF4, 0xF4));
        // Scaled without smoothing, so single pixels can be judged.
        p.drawImage(target, image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        p.setPen(Qt::white);
        p.drawText(places[i].x, places[i].y + kLabel - 3, label(pictures[i].first, image));
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv)
{
    // Wrong arguments return 2; failures later on return 1.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--sheet") == 0)) {
        std::fprintf(stderr, "usage: tarnwick_artgen OUTPUT_DIR [--sheet FILE]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);  // fonts for the pictures that hold text
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    QFile qrc(dir + QStringLiteral("/art.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    // Declared after its file, the stream is destroyed first and so flushes its buffer while the
    // file is still open.
    QTextStream out(&qrc);
    out << "<RCC>\n  <qresource prefix=\"/art\">\n";
    std::vector<std::pair<std::string, QImage>> drawn;
    QFile icons(dir + QStringLiteral("/desktop_icons.cpp"));
    if (!icons.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream iconsOut(&icons);
    iconsOut << "// Drawn by tarnwick_artgen.\n#include \"resources/desktop_icons.h\"\n\nnamespace {\n";
    // The rows are collected aside because they name the byte arrays, which must be defined before
    // the table in the generated source.
    QString iconTable;
    for (const ArtEntry& entry : ArtTable()) {
        QImage image = Draw(entry);
        // The draw function gets the image by reference and could replace it with one of another
        // size, which would break the code that slices it.
        if (image.width() != entry.width || image.height() != entry.height) {
            std::fprintf(stderr, "artgen: %s drawn at the wrong size\n", entry.name.c_str());
            return 1;
        }
        // Drops the alpha channel, so the PNG is opaque; the magenta key stays as an ordinary
        // colour.
        if (!entry.alpha)
            image = image.convertToFormat(QImage::Format_RGB32);
        // Must come before the save, which writes these texts into the PNG.
        if (entry.hotX >= 0) {
            image.setText(QStringLiteral("HotX"), QString::number(entry.hotX));
            image.setText(QStringLiteral("HotY"), QString::number(entry.hotY));
        }
        const QString file = QString::fromStdString(entry.name) + QStringLiteral(".png");
        if (!image.save(dir + QLatin1Char('/') + file, "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", entry.name.c_str());
            return 1;
        }
        if (!entry.desktop.empty()) {
            const QString path = QString::fromStdString(entry.desktop);
            const qsizetype slash = path.indexOf(QLatin1Char('/'));
            // The saved file is read back, so the embedded bytes equal those of the PNG.
            QFile png(dir + QLatin1Char('/') + file);
            if (slash < 0 || !png.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "artgen: bad desktop icon %s\n", entry.name.c_str());
                return 1;
            }
            // The name becomes part of a C++ identifier, so a picture with a desktop entry may use
            // only characters allowed there.
            const QString id = QStringLiteral("k") + QString::fromStdString(entry.name);
            WriteBytes(iconsOut, id, png.readAll());
            // For the name "disc", desktop "apps/player" and width 48 the row is {"apps",
            // "player", 48, kdisc, sizeof kdisc}. The two strings are filled in by one call, so a
            // percent sign in the first is not taken for a marker.
            iconTable += QStringLiteral("    {\"%1\", \"%2\", %3, %4, sizeof %4},\n")
                             .arg(path.left(slash), path.mid(slash + 1))
                             .arg(entry.width)
                             .arg(id);
        }
        out << "    <file>" << file << "</file>\n";
        // Kept after the conversion, so the contact sheet shows the pictures as they were saved.
        drawn.emplace_back(entry.name, image);
    }
    out << "  </qresource>\n</RCC>\n";
    iconsOut << "\nconst DesktopIcon kIcons[] = {\n" << iconTable << "};\n\n}  // namespace\n\n"
             << "std::span<const DesktopIcon> DesktopIcons() { return kIcons; }\n";
    // Comes last: if the sheet fails, the pictures are already written, but the exit code still
    // reports an error.
    if (argc == 4 && !ContactSheet(drawn).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
