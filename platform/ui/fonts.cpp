/*
 * Turns a FontSpec into a QFont and measures text with it. Fonts_LoadConfiguration starts
 * Fontconfig on a second thread and Fonts_ConfigurationLoaded joins it, so the pair brackets the
 * making of the application object. ToQFont fixes the family and pixel size that Font_Metrics
 * later scales by. The metrics cache has no lock, so measuring belongs on one thread.
 */
#include "platform/ui/fonts.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <mutex>

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

namespace {

std::future<void> g_configuration;

void LoadSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    });
}

// Names match whatever their case, so "verdana" is replaced too; an empty name also gets DejaVu
// Sans.
QString Family(const std::string& name)
{
    QString family = QString::fromStdString(name);
    if (family.compare(QLatin1String("Verdana"), Qt::CaseInsensitive) == 0 || family.isEmpty())
        return QStringLiteral("DejaVu Sans");
    return family;
}

// The caller checks that pos + 1 is inside the table. The bytes go through uint8_t because a
// signed char of 0x80 or more would fill the high bits.
uint16_t BigEndian16(const QByteArray& table, int pos)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(table[pos]) << 8) | static_cast<uint8_t>(table[pos + 1]));
}

} // namespace

void Fonts_LoadConfiguration()
{
    // Fontconfig sets up its configuration once, atomically: Qt takes this one.
    if (!g_configuration.valid())
        g_configuration = std::async(std::launch::async, [] { FcInit(); });
}

void Fonts_ConfigurationLoaded()
{
    // get() leaves the future invalid, so a second call returns at once.
    if (g_configuration.valid())
        g_configuration.get();
}

QFont ToQFont(const FontSpec& wanted)
{
    LoadSubstitutes();
    QFont font(Family(wanted.Name));
    // 8.25 points become 8.25 * 96 / 72 = 11 pixels. The floor of 1 is there because Qt refuses a
    // pixel size of 0 or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(wanted.Size * 96.0 / 72.0))));
    font.setBold(wanted.Bold);
    font.setItalic(wanted.Italic);
    font.setUnderline(wanted.Underline);
    font.setStrikeOut(wanted.Strikethrough);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

TextMetrics Font_Metrics(const QFont& font)
{
    // The Windows ascent and descent of the OS/2 table, scaled and rounded as GDI does.
    static std::map<QString, TextMetrics> cache;
    const QString key = font.key();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    TextMetrics m;
    QRawFont raw = QRawFont::fromFont(font);
    QByteArray os2 = raw.fontTable("OS/2");
    QByteArray head = raw.fontTable("head");
    // Each bound is the end of the last field read: 76 + 2 in OS/2, 18 + 2 in head. A zero
    // units-per-em would divide by zero, so it takes the fallback as well.
    if (os2.size() >= 78 && head.size() >= 20 && BigEndian16(head, 18) > 0) {
        // The font needs a size set in pixels, as ToQFont does; pixelSize() is -1 for one set in
        // points. At 11 pixels and 2048 units per em, an ascent of 2000 gives 10.74, rounded to
        // 11.
        const double scale = font.pixelSize() / static_cast<double>(BigEndian16(head, 18));
        m.ascent = static_cast<int>(std::lround(BigEndian16(os2, 74) * scale));
        m.descent = static_cast<int>(std::lround(BigEndian16(os2, 76) * scale));
    } else {
        QFontMetrics fm(font);
        m.ascent = fm.ascent();
        m.descent = fm.descent();
    }
    cache.emplace(key, m);
    return m;
}

int Font_TextWidth(const QFont& font, const QString& line) { return QFontMetrics(font).horizontalAdvance(line); }
