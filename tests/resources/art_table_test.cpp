// Every picture of the art table against what is embedded, and the pixel facts the
// slicing code relies on.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QBuffer>
#include <QImage>
#include <QPixmap>

#include "resources/art/art.h"
#include "resources/desktop_icons.h"
#include "resources/frm_res.h"
#include "resources/resources.h"
#include "support/ui_test_env.h"

namespace {

// Decodes the embedded PNG afresh, without going through LoadResPicture. A name without data
// leaves the image null.
QImage Embedded(const std::string& name)
{
    const std::vector<uint8_t> bytes = LoadResData(name);
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
    return image;
}

// Runs the entry's own draw function on a prepared background. Keyed pictures start filled with
// the key colour, so whatever the drawing leaves untouched counts as transparent; the others start
// as opaque black, so transparent pixels must be written by the drawing itself.
QImage Redraw(const ArtEntry& e)
{
    QImage image(e.width, e.height, QImage::Format_ARGB32);
    image.fill(e.keyed ? kArtKey : 0xFF000000u);
    e.draw(image);
    return image;
}

// Compares the whole ARGB value, alpha included, which is why callers convert to ARGB32 first.
bool IsKey(const QImage& img, int x, int y) { return img.pixel(x, y) == kArtKey; }

// Returns a pointer into the table, or null for a name that is not listed; the WAV_LARGE check
// relies on the null.
const ArtEntry* Find(const std::string& name)
{
    for (const ArtEntry& e : ArtTable())
        if (e.name == name)
            return &e;
    return nullptr;
}

// Creates the application object before each test body, since QPixmap, QIcon and QCursor need a
// running QGuiApplication.
class ArtTableTest : public ::testing::Test {
protected:
    ArtTableTest() { TestApp(); }
};

}  // namespace

TEST_F(ArtTableTest, EveryPictureIsEmbeddedAsDrawn)
{
    std::set<std::string> names;
    ASSERT_FALSE(ArtTable().empty());
    for (const ArtEntry& e : ArtTable()) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(names.insert(e.name).second) << "registered twice";
        // Has to stop the test, because the next line divides by the frame count.
        ASSERT_GE(e.frames, 1);
        EXPECT_EQ(e.height % e.frames, 0) << "frames of unequal height";
        const QImage image = Embedded(e.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(e.width, e.height));
        EXPECT_EQ(image.hasAlphaChannel(), e.alpha);
        // QImage compares unequal across formats, so both sides are brought to one. Pictures
        // without alpha are compared as RGB32, where the alpha byte does not count.
        QImage drawn = Redraw(e).convertToFormat(e.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        EXPECT_TRUE(image.convertToFormat(drawn.format()) == drawn) << "embedded copy is stale";
        const Picture picture = LoadResPicture(e.name);
        ASSERT_TRUE(picture);
        // The same picture must also arrive through the loader the program uses, with a depth that
        // follows its alpha flag.
        EXPECT_EQ(picture->bpp, e.alpha ? 32 : 24);
    }
}

// Keyed pictures use the key for their transparent parts; the others never use it.
TEST_F(ArtTableTest, KeyColourOnlyWhereKeyed)
{
    for (const ArtEntry& e : ArtTable()) {
        SCOPED_TRACE(e.name);
        const QImage image = Embedded(e.name).convertToFormat(QImage::Format_ARGB32);
        int keys = 0;
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x)
                keys += IsKey(image, x, y) ? 1 : 0;
        if (e.keyed)
            EXPECT_GT(keys, 0) << "keyed, but no pixel has the key colour";
        else
            EXPECT_EQ(keys, 0) << "uses the key colour without being keyed";
    }
}

// Each nine-slice margin set fits into every frame, and what gets stretched (edges and
// centre) holds no key colour: only unscaled corners may be cut out.
TEST_F(ArtTableTest, NineSliceSourcesFitTheirMarginsAndStretchNoKey)
{
    for (const ArtEntry& e : ArtTable()) {
        const QImage image = Embedded(e.name).convertToFormat(QImage::Format_ARGB32);
        // Frames are stacked from top to bottom: a strip 68 high with 4 frames has frames of 17
        // rows, and frame 2 starts at row 34.
        const int fh = e.height / e.frames;
        for (const ArtSlice& s : e.slices) {
            SCOPED_TRACE(e.name + " margins " + std::to_string(s.left) + "/" + std::to_string(s.right) + "/" +
                         std::to_string(s.top) + "/" + std::to_string(s.bottom));
            // Equality is allowed: the margins may meet and leave no centre to stretch.
            EXPECT_GE(e.width, s.left + s.right);
            EXPECT_GE(fh, s.top + s.bottom);
            for (int f = 0; f < e.frames; ++f)
                for (int y = 0; y < fh; ++y)
                    for (int x = 0; x < e.width; ++x) {
                        const bool cornerX = x < s.left || x >= e.width - s.right;
                        const bool cornerY = y < s.top || y >= fh - s.bottom;
                        // Only a pixel inside both a horizontal and a vertical margin is a corner.
                        // With a left margin of 2, x = 1 halfway down the frame is an edge, which
                        // is stretched along y and so must not hold the key.
                        if (!(cornerX && cornerY)) {
                            ASSERT_FALSE(IsKey(image, x, f * fh + y)) << "frame " << f << " at " << x << "," << y;
                        }
                    }
        }
    }
}

TEST_F(ArtTableTest, CaptionHasRoundedTopCornersInBothHalves)
{
    const QImage image = Embedded("imgCaption").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(30, 58));
    // Pixels cut from each side in the top six rows. Row 0 cuts 5, so x 0 to 4 and 25 to 29 must
    // be key; from row 5 downwards nothing may be.
    const int cut[6] = {5, 3, 2, 1, 1, 0};
    for (int half = 0; half < 2; ++half)
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 30; ++x) {
                const int c = y < 6 ? cut[y] : 0;
                const bool expected = x < c || x >= 30 - c;
                // The second half starts at row 29 and must have the same outline. Comparing with
                // the expected value also catches key pixels in places where none belong.
                ASSERT_EQ(IsKey(image, x, half * 29 + y), expected) << "half " << half << " at " << x << "," << y;
            }
}

// The frames stretch over the window's height and width: the stretched rows and the
// bottom frame's middle columns are uniform, so every window size looks the same.
TEST_F(ArtTableTest, FramePiecesStretchUniformly)
{
    for (const char* name : {"imgFrameLeft", "imgFrameRight"}) {
        SCOPED_TRACE(name);
        const QImage image = Embedded(name);
        ASSERT_EQ(image.size(), QSize(4, 6));
        // Each half is three rows high. Its first row is the reference and the two below must
        // match it: rows 1 and 2 against row 0, then rows 4 and 5 against row 3.
        for (int half = 0; half < 2; ++half)
            for (int y = 1; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(image.pixel(x, half * 3 + y), image.pixel(x, half * 3));
        EXPECT_NE(image.pixel(1, 0), image.pixel(1, 3)) << "inactive looks like active";
    }
    const QImage bottom = Embedded("imgFrameBottom");
    // Five columns at each end are left out of the comparison, so 11 is the smallest width that
    // still has a middle column.
    ASSERT_GE(bottom.width(), 11);
    ASSERT_EQ(bottom.height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 6; x < bottom.width() - 5; ++x)
            EXPECT_EQ(bottom.pixel(x, y), bottom.pixel(5, y)) << x << "," << y;
}

TEST_F(ArtTableTest, ResourceIconsHaveTheirSizes)
{
    for (const char* name : {"DRIVE_T2", "DRIVE_T3", "DRIVE_T4", "DRIVE_T5", "DRIVE_T6", "FOLDER", "FOLDERUP", "GI",
                             "GAI", "HAI", "AFT", "PKG", "BMP", "JPG", "PNG", "PSD", "DDS", "WAV", "TXT", "NULL",
                             "MAIN"}) {
        const ArtEntry* e = Find(name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(QSize(e->width, e->height), QSize(16, 16)) << name;
        EXPECT_TRUE(e->alpha) << name;
    }
    ASSERT_TRUE(Find("LOGO"));
    EXPECT_EQ(QSize(Find("LOGO")->width, Find("LOGO")->height), QSize(150, 77));
    const QImage logo = Embedded("LOGO");
    // A fully transparent corner also shows that the alpha channel survived the embedding.
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0) << "the logo has transparent areas";
    EXPECT_FALSE(Find("WAV_LARGE")) << "never loaded";
}

TEST_F(ArtTableTest, PictureStoreHoldsTheSkins)
{
    frmRes.Load();
    // Holds pointers to the members of the shared store, so the loop looks at what Load put there.
    const std::pair<const Picture*, const char*> pictures[] = {
        {&frmRes.imgCaption, "imgCaption"}, {&frmRes.imgFrameLeft, "imgFrameLeft"},
        {&frmRes.imgFrameRight, "imgFrameRight"}, {&frmRes.imgFrameBottom, "imgFrameBottom"},
        {&frmRes.imgMin1, "imgMin1"}, {&frmRes.imgMin2, "imgMin2"}, {&frmRes.imgMinT1, "imgMinT1"},
        {&frmRes.imgMinT2, "imgMinT2"}, {&frmRes.imgClose1, "imgClose1"}, {&frmRes.imgClose2, "imgClose2"},
        {&frmRes.imgToolButton, "imgToolButton"}, {&frmRes.imgTab, "imgTab"}, {&frmRes.imgPlay, "imgPlay"},
        {&frmRes.imgStop, "imgStop"}};
    const std::map<std::string, QSize> sizes = {
        {"imgCaption", {30, 58}}, {"imgFrameLeft", {4, 6}}, {"imgFrameRight", {4, 6}}, {"imgMin1", {25, 68}},
        {"imgMin2", {25, 68}}, {"imgMinT1", {28, 68}}, {"imgMinT2", {28, 68}}, {"imgClose1", {33, 68}},
        {"imgClose2", {33, 68}}, {"imgToolButton", {19, 76}}, {"imgTab", {5, 76}}, {"imgPlay", {12, 12}},
        {"imgStop", {9, 9}}};
    for (const auto& [picture, name] : pictures) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(*picture);
        // imgFrameBottom has no entry in the size list and is only checked for being loaded.
        if (sizes.count(name)) {
            EXPECT_EQ(QSize((*picture)->width(), (*picture)->height()), sizes.at(name));
        }
    }
    EXPECT_TRUE(Find("imgPlay")->keyed && Find("imgStop")->keyed) << "drawn as keyed icons";
    // Four states per strip: the 68-row buttons have 17 rows a state, the 76-row ones 19.
    for (const char* strip : {"imgMin1", "imgMinT2", "imgClose1", "imgToolButton", "imgTab"})
        EXPECT_EQ(Find(strip)->frames, 4) << strip;
    // The store is global, so it is emptied again and does not stay filled for later tests.
    frmRes.Unload();
    EXPECT_FALSE(frmRes.imgCaption);
    EXPECT_FALSE(frmRes.imgStop);
}

TEST_F(ArtTableTest, CursorsCarryTheirHotspots)
{
    for (const char* name : {"HAND_OPEN", "HAND_CLOSED"}) {
        SCOPED_TRACE(name);
        const ArtEntry* e = Find(name);
        ASSERT_TRUE(e);
        const QCursor cursor = LoadResCursor(name);
        // Tells a cursor built from the picture apart from the arrow that an unknown name gets
        // below.
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(cursor.hotSpot(), QPoint(e->hotX, e->hotY));
        EXPECT_EQ(qAlpha(Embedded(name).pixel(e->hotX, e->hotY)), 255) << "the hotspot lies on the hand";
    }
    EXPECT_EQ(LoadResCursor("NO_SUCH_CURSOR").shape(), Qt::ArrowCursor);
}

TEST_F(ArtTableTest, TrayIconHasAllSizes)
{
    const QIcon icon = LoadTrayIcon();
    for (int size : {16, 22, 24, 32, 48}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        // QIcon does not scale pixmaps up and may return a smaller one, so the exact size matters
        // here.
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
    }
}

// The desktop's copies are the embedded pictures, one per name and size.
TEST_F(ArtTableTest, DesktopIconsAreTheEmbeddedPictures)
{
    std::set<std::string> seen;
    for (const DesktopIcon& icon : DesktopIcons()) {
        // Gives keys such as mimetypes/tarnwick-gi@16, the form the lookups below expect. The same
        // name may appear in several sizes but only once in each.
        const std::string key = std::string(icon.context) + "/" + icon.name + "@" + std::to_string(icon.size);
        SCOPED_TRACE(key);
        EXPECT_TRUE(seen.insert(key).second);
        const QImage image = QImage::fromData(icon.png, static_cast<int>(icon.bytes), "PNG");
        EXPECT_EQ(image.size(), QSize(icon.size, icon.size));
    }
    // Six names in four sizes make 24 icons that must be present. Only the plain program name
    // belongs to apps; the type icons belong to mimetypes.
    for (const char* name : {"tarnwick", "tarnwick-pkg", "tarnwick-gi", "tarnwick-gai", "tarnwick-hai", "tarnwick-aft"})
        for (int size : {16, 24, 32, 48})
            EXPECT_TRUE(seen.count(std::string(std::string(name) == "tarnwick" ? "apps/" : "mimetypes/") + name + "@" +
                                   std::to_string(size)))
                << name << " " << size;
    // The lookups above cannot notice extra or dropped icons, so the table entries with a desktop
    // name are counted and must equal the number of desktop icons.
    int tableCount = 0;
    for (const ArtEntry& e : ArtTable())
        tableCount += e.desktop.empty() ? 0 : 1;
    EXPECT_EQ(static_cast<size_t>(tableCount), DesktopIcons().size());
}
