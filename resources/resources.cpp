#include "resources/resources.h"

#include <png.h>

#include <cstring>
#include <map>

#include <QImage>
#include <QPixmap>
#include <QResource>

static void InitArt()
{
    // The resources live in a static library: register them before the first look-up.
    static const bool done = [] {
        Q_INIT_RESOURCE(art);
        return true;
    }();
    (void)done;
}

static QString ResPath(const std::string& name)
{
    return QStringLiteral(":/art/") + QString::fromStdString(name) + QStringLiteral(".png");
}

// The PNG bytes as embedded; empty for an unknown name.
static QByteArray ResBytes(const std::string& name)
{
    InitArt();
    const QResource resource(ResPath(name));
    return resource.isValid() ? resource.uncompressedData() : QByteArray();
}

// libpng straight into the image: the toolkit's image reader would first look through every
// image plugin installed, at every start. Without alpha the picture is RGB32, as the reader makes it.
static QImage DecodePng(const QByteArray& bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (bytes.isEmpty() || !png_image_begin_read_from_memory(&png, bytes.constData(), static_cast<size_t>(bytes.size())))
        return {};
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_BGRA;  // Format_ARGB32 in memory order
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height),
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    // The read frees its state whether it succeeds or not.
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()), nullptr))
        return {};
    return image;
}

// The value of a tEXt chunk of the PNG; "" when there is none.
static std::string PngText(const QByteArray& bytes, const char* key)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size()), keyLength = std::strlen(key);
    for (size_t at = 8; at <= size && size - at >= 12;) {
        const size_t length = size_t{p[at]} << 24 | size_t{p[at + 1]} << 16 | size_t{p[at + 2]} << 8 | p[at + 3];
        if (length > size - at - 12)
            break;
        const uint8_t* data = p + at + 8;
        if (std::memcmp(p + at + 4, "tEXt", 4) == 0 && length > keyLength && std::memcmp(data, key, keyLength) == 0 &&
            data[keyLength] == 0)
            return std::string(reinterpret_cast<const char*>(data) + keyLength + 1, length - keyLength - 1);
        at += 12 + length;
    }
    return {};
}

std::vector<uint8_t> LoadResData(const std::string& name)
{
    const QByteArray bytes = ResBytes(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Picture LoadResPicture(const std::string& name)
{
    // Every control of a kind shows the same strips: each is decoded once and shared.
    static std::map<std::string, Picture> decoded;
    Picture& slot = decoded[name];
    if (slot)
        return slot;
    const QImage image = DecodePng(ResBytes(name));
    if (image.isNull())
        return {};
    // Pictures saved without alpha are 24-bit bitmaps: the skins are plain copies.
    slot = Picture_FromImage(image);
    return slot;
}

QCursor LoadResCursor(const std::string& name)
{
    const QByteArray bytes = ResBytes(name);
    const QImage image = DecodePng(bytes);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    bool okX = false, okY = false;
    const int x = QString::fromStdString(PngText(bytes, "HotX")).toInt(&okX);
    const int y = QString::fromStdString(PngText(bytes, "HotY")).toInt(&okY);
    return QCursor(QPixmap::fromImage(image), okX ? x : -1, okY ? y : -1);
}

QIcon LoadTrayIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48})
        icon.addPixmap(QPixmap::fromImage(DecodePng(ResBytes("APP_" + std::to_string(size)))));
    return icon;
}
