// ActionMap: a chapter's named colour map of clickable regions, read from its ".amp" file on first use and
// dropped again when idle.
#pragma once

#include <cstdint>
#include <vector>

#include "base/hcontainer.h"
#include "base/hstring.h"

class ActionMap
{
public:
    // One coloured region: an inclusive rectangle with a one-bit mask over it, rows running on without padding,
    // the most significant bit of each byte first.
    struct Region
    {
        // 0xRRGGBBXX: the fourth byte is carried along from the file.
        std::uint32_t colour = 0;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        int centerX = 0;
        int centerY = 0;
        // Into the map's mask buffer; maskSize bytes of it belong to this region.
        const unsigned char* mask = nullptr;
        int maskSize = 0;

        // Whether the mask bit of map pixel (x, y) is set; false outside the rectangle or beyond a short mask.
        bool covers(int x, int y) const;
        // Writes every pixel of a set bit into the RGBA raster as the region's colour with alpha 127; pixels
        // outside the raster are skipped.
        void paint(unsigned char* raster, int rasterWidth, int rasterHeight) const;
    };

    // The name is the file name without folder and ".amp"; nothing is read yet.
    explicit ActionMap(const stratum::String& path);
    ~ActionMap();
    ActionMap(const ActionMap&) = delete;
    ActionMap& operator=(const ActionMap&) = delete;

    // Reads the file when its data is not held; every use restarts the 60-second idle timer. A missing file, a
    // wrong magic or a file whose sizes do not fit what it holds throws stratum::_Exception and loads nothing.
    void load();
    // Frees the data; the map loads again on its next use.
    void unload();
    bool isLoaded() const { return loaded; }

    // The colour word of the first region whose mask covers the map pixel, with its low byte forced to FF; 0
    // for none (a region stored with the colour word 0 never matches).
    std::uint32_t getColorAt(int x, int y);
    // Moves the centre of the first region whose colour word with the low byte forced to FF equals colour.
    void setCenter(std::uint32_t colour, int x, int y);
    // Writes the map as a file; "" writes over its own file. Throws the file layer's exception when the
    // target cannot be written.
    void save(const stratum::String& target);
    // Loads the map and gives its regions in file order.
    const harray<Region>& getRegions();

    const stratum::String& getName() const { return name; }
    const stratum::String& getPath() const { return path; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    stratum::String name;
    // Seconds left before the idle data is dropped; 0 while nothing is loaded.
    float idleTime = 0.0f;

private:
    harray<Region> regions;
    std::vector<unsigned char> maskData;
    stratum::String path;
    int width = 0;
    int height = 0;
    int maskDataSize = 0;
    bool loaded = false;

    // Parses a whole file's bytes into the fields; throws before changing any of them when it does not fit.
    void parse(const std::vector<unsigned char>& bytes);
};
