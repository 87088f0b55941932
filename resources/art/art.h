// The art generator's table: every embedded picture, with the geometry the code that
// slices it relies on. Each art file registers its pictures with ART_PICTURE.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

constexpr QRgb kArtKey = 0xFFFF00FF;  // magenta: not drawn, cut out of regions

struct ArtEntry {
    std::string name;        // resource name: ":/art/<name>.png", LoadResPicture(name)
    int width = 0;           // the whole picture
    int height = 0;
    int frames = 1;          // frames stacked top to bottom (frame height = height / frames)
    bool keyed = false;      // uses the magenta key for its transparent parts
    bool alpha = false;      // saved with an alpha channel
    std::string usedBy;      // the code that slices it, for the reader of the table
    std::function<void(QImage&)> draw;  // paints onto a width x height ARGB32 image
};

// All registered pictures, in registration order.
std::vector<ArtEntry>& ArtTable();

struct ArtRegistrar {
    explicit ArtRegistrar(ArtEntry entry) { ArtTable().push_back(std::move(entry)); }
};

#define ART_CAT2(a, b) a##b
#define ART_CAT(a, b) ART_CAT2(a, b)
// ART_PICTURE({ "name", w, h, frames, keyed, alpha, "user", [](QImage& img) { ... } });
#define ART_PICTURE(...) static ArtRegistrar ART_CAT(art_reg_, __LINE__)(ArtEntry __VA_ARGS__)
