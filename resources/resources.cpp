#include "resources/resources.h"

#include <QFile>
#include <QImage>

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
    InitArt();
    QImage image(ResPath(name));
    if (image.isNull())
        return {};
    return Picture_FromImage(image.convertToFormat(QImage::Format_ARGB32));
}
