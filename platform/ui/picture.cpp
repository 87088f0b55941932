/*
 * Turns images into shared, read-only ARGB32 bitmaps; a null image gives the empty picture, and a
 * depth other than 32 is stored as 24.
 */
#include "platform/ui/picture.h"

Picture Picture_FromImage(const QImage& image, int32_t bpp, bool ownPixels)
{
    if (image.isNull())
        return {};
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->image = image.convertToFormat(QImage::Format_ARGB32);
    bitmap->bpp = bpp == 32 ? 32 : 24;
    bitmap->ownPixels = bitmap->bpp == 32 && ownPixels;
    return bitmap;
}

Picture Picture_FromImage(const QImage& image)
{
    const bool alpha = image.hasAlphaChannel();
    return Picture_FromImage(image, alpha ? 32 : 24, alpha);
}
