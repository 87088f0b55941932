#include "resources/resources.h"

#include <map>

#include <QFile>
#include <QImage>
#include <QPixmap>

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

std::vector<uint8_t> LoadResData(const std::string& name)
{
    InitArt();
    QFile file(ResPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

Picture LoadResPicture(const std::string& name)
{
    // Every control of a kind shows the same strips: each is decoded once and shared.
    static std::map<std::string, Picture> decoded;
    Picture& slot = decoded[name];
    if (slot)
        return slot;
    InitArt();
    QImage image(ResPath(name));
    if (image.isNull())
        return {};
    // Pictures saved without alpha are 24-bit bitmaps: the skins are plain copies.
    slot = Picture_FromImage(image);
    return slot;
}

QCursor LoadResCursor(const std::string& name)
{
    InitArt();
    QImage image(ResPath(name));
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    bool okX = false, okY = false;
    const int x = image.text(QStringLiteral("HotX")).toInt(&okX);
    const int y = image.text(QStringLiteral("HotY")).toInt(&okY);
    return QCursor(QPixmap::fromImage(image), okX ? x : -1, okY ? y : -1);
}

QIcon LoadTrayIcon()
{
    InitArt();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48})
        icon.addFile(ResPath("APP_" + std::to_string(size)), QSize(size, size));
    return icon;
}
