// The art generator's table: every embedded picture, with the geometry the code that
// slices it relies on. Each art file registers its pictures with ART_PICTURE.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

constexpr QRgb kArtKey = 0xFFFF00FF;  // magenta: not drawn, cut out of regions

// Nine-slice margins a picture is painted with (each frame on its own).
struct ArtSlice {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct ArtEntry {
    std::string name;        // resource name: ":/art/<name>.png", LoadResPicture(name)
    int width = 0;           // the whole picture
    int height = 0;
    int frames = 1;          // frames stacked top to bottom (frame height = height / frames)
    bool keyed = false;      // uses the magenta key for its transparent parts
    bool alpha = false;      // saved with an alpha channel
    std::string usedBy;      // the code that slices it, for the reader of the table
    std::function<void(QImage&)> draw;  // paints onto a width x height ARGB32 image
    std::vector<ArtSlice> slices = {};  // every margin set the code stretches it with (checked by the table test)
    int hotX = -1, hotY = -1;           // a cursor's hotspot, saved in the PNG as "HotX"/"HotY"
    std::string desktop = {};           // "apps/<name>" or "mimetypes/<name>": also installed
                                        // into the user's icon theme at the picture's size
};

// All registered pictures, in registration order.
std::vector<ArtEntry>& ArtTable();

struct ArtRegistrar {
    explicit ArtRegistrar(ArtEntry entry) { ArtTable().push_back(std::move(entry)); }
};

#define ART_CAT2(a, b) a##b
#define ART_CAT(a, b) ART_CAT2(a, b)
// ART_PICTURE({ "name", w, h, frames, keyed, alpha, "user", [](QImage& img) { ... } });
// optionally followed by {{left, right, top, bottom}, ...} slices, hotX, hotY, desktop.
#define ART_PICTURE(...) static ArtRegistrar ART_CAT(art_reg_, __LINE__)(ArtEntry __VA_ARGS__)
