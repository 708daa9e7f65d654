// Loading a generated dataset (the objects in included files of 200 each, 200 images on 20 textures that are not
// decoded) against TinyXML parsing the same files alone, in alternating rounds of one run.
//   dataset_load_bench [rounds] [objects]   (objects: a multiple of 200, default 2000)
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/hresource.h"
#include "bench/BenchStage.h"
#include "platform/lumen.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace
{

constexpr int textureCount = 20;
constexpr int imagesPerTexture = 10;
constexpr int objectsPerFile = 200;
// Not a constant because main may replace it from the command line. That must happen before
// generate, and the value must then stay, since loadOnce checks the object count against it.
int objectFiles = 10;

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // An ofstream does not create missing folders, so they are made first; existing ones are left
    // as they are. The temporary stream closes at the end of its statement, so the file is
    // complete when the function returns.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The dataset files under folder; returns their paths relative to it.
std::vector<std::string> generate(const std::filesystem::path& folder)
{
    // This list is what parseOnce reads, so every dataset file written must be in it for both
    // sides to work on the same input.
    std::vector<std::string> files = {"ui.dts"};
    std::string main = "<Dataset>\n";
    for (int t = 0; t < textureCount; ++t)
    {
        // Never decoded: textures load on demand and nothing draws.
        writeFile(folder / ("images/tex" + std::to_string(t) + ".png"), "not decoded");
        main += "  <Texture filename=\"images/tex" + std::to_string(t) + "\" load_mode=\"on_demand\">\n";
        for (int i = 0; i < imagesPerTexture; ++i)
        {
            // The names img0 to img9 repeat in each texture, so objects refer to an image with its
            // texture in front, as in tex3/img0. The rectangles lie side by side: i = 3 gives
            // "48,0,16,16".
            main += "    <Image name=\"img" + std::to_string(i) + "\" rect=\"" + std::to_string(i * 16) +
                    ",0,16,16\" color=\"FFFFFFFF\"/>\n";
        }
        main += "  </Texture>\n";
    }
    // The wildcard takes in all the part files, so this text is the same for any number of them.
    main += "  <Include path=\"objects/*.dts\"/>\n</Dataset>\n";
    writeFile(folder / "ui.dts", main);
    // Counts on across groups and files, so the image references continue their cycle instead of
    // starting again in each file.
    int image = 0;
    for (int f = 0; f < objectFiles; ++f)
    {
        std::string text =
            "<Dataset>\n  <Object type=\"Container\" name=\"screen" + std::to_string(f) + "\" rect=\"0,0,1024,768\">\n";
        // Starts at 1 because the screen container opened above counts towards the file's 200
        // objects.
        int made = 1;
        while (made < objectsPerFile)
        {
            const std::string group = "group" + std::to_string(f) + "_" + std::to_string(made);
            text += "    <Object type=\"Container\" name=\"" + group + "\" x=\"10\" y=\"20\" w=\"500\" h=\"300\">\n";
            ++made;
            // A full group is one container and 19 boxes, 20 objects. With the screen, nine full
            // groups make 181; the tenth adds its container and 18 boxes, and the check on made
            // stops it at exactly 200.
            for (int b = 0; b < 19 && made < objectsPerFile; ++b, ++made, ++image)
            {
                // Consecutive boxes use different textures, and the image within the texture moves
                // on after each pass over them: image 45 gives t = 5 and i = 2. All 200 pairs are
                // used before one repeats.
                const int t = image % textureCount, i = (image / textureCount) % imagesPerTexture;
                text += "      <Object type=\"ImageBox\" name=\"box" + std::to_string(f) + "_" + std::to_string(made) +
                        "\" rect=\"" + std::to_string(b * 20) + ",0,16,16\" image=\"tex" + std::to_string(t) + "/img" +
                        std::to_string(i) + "\" visible=\"1\" alpha=\"255\"/>\n";
            }
            text += "    </Object>\n";
        }
        text += "  </Object>\n</Dataset>\n";
        const std::string name = "objects/part" + std::to_string(f) + ".dts";
        writeFile(folder / name, text);
        files.push_back(name);
    }
    return files;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double loadOnce()
{
    lumenui::Dataset* dataset = new lumenui::Dataset("ui.dts");
    // Only load() is timed; constructing and deleting the dataset stay outside the measurement.
    const auto start = std::chrono::steady_clock::now();
    dataset->load();
    const double ms = millisecondsSince(start);
    // A partial load would give a time that means nothing, so the counts must match what generate
    // wrote: 2000 objects and 200 images by default.
    if (dataset->getObjects().size() != static_cast<std::size_t>(objectFiles * objectsPerFile) ||
        dataset->getImages().size() != textureCount * imagesPerTexture)
    {
        std::fprintf(stderr, "the dataset did not load whole\n");
        std::exit(1);
    }
    delete dataset;
    return ms;
}

double parseOnce(const std::filesystem::path& folder, const std::vector<std::string>& files)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files)
    {
        // Made and destroyed inside the timed loop, so the result includes freeing each tree as
        // well as reading and parsing the file.
        TiXmlDocument document;
        if (!document.LoadFile((folder / file).string().c_str()))
        {
            std::fprintf(stderr, "TinyXML could not parse %s\n", file.c_str());
            std::exit(1);
        }
    }
    return millisecondsSince(start);
}

struct Spread
{
    // The low and high are the smallest and largest values, not quartiles.
    double median, low, high;
};

Spread spread(std::vector<double> values)
{
    // Sorting puts the extremes at the front and back; the list must not be empty.
    std::sort(values.begin(), values.end());
    return {bench::median(values), values.front(), values.back()};
}

} // namespace

int main(int argc, char** argv)
{
    // At least 7 rounds are run. Text that is not a number reads as 0 and so gives 7 as well.
    const int rounds = argc > 1 ? std::max(7, std::atoi(argv[1])) : 15;
    if (argc > 2)
    {
        const int objects = std::atoi(argv[2]);
        // Files are always written full, so 600 objects make 3 files while 300 are refused. Text
        // that is not a number reads as 0 and is refused too.
        if (objects < objectsPerFile || objects % objectsPerFile != 0)
        {
            std::fprintf(stderr, "objects must be a positive multiple of %d\n", objectsPerFile);
            return 2;
        }
        objectFiles = objects / objectsPerFile;
    }
    std::random_device random;
    // The random suffix keeps runs at the same time from sharing a folder, which each removes at
    // its end.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarn-dataset-bench-" + std::to_string(random()));
    const std::vector<std::string> files = generate(folder);
    bench::Stage stage(64, 48, "dataset load");
    if (!stage.ok())
    {
        std::fprintf(stderr, "no render system\n");
        return 1;
    }
    // loadOnce opens "ui.dts" by its relative name, so this must come before the first load.
    // parseOnce joins the folder itself and does not depend on it.
    stratum::Resource::setWorkingDirectory(folder.string().c_str());
    lumenui::init();
    // Warm-up of both sides (page cache, allocator).
    loadOnce();
    parseOnce(folder, files);
    std::vector<double> load, parse, ratio;
    for (int r = 0; r < rounds; ++r)
    {
        double l, p;
        // Swapping the order each round spreads the effect of going first, such as on caches, over
        // both sides.
        if (r % 2 == 0)
        {
            l = loadOnce();
            p = parseOnce(folder, files);
        }
        else
        {
            p = parseOnce(folder, files);
            l = loadOnce();
        }
        load.push_back(l);
        parse.push_back(p);
        // Taken within a round, so both times come from nearly the same conditions. The median
        // printed is that of these ratios, which can differ from the ratio of the two medians.
        ratio.push_back(l / p);
    }
    // Runs while the stage still exists: its destructor takes down the window and render system
    // only when main returns.
    lumenui::destroy();
    std::filesystem::remove_all(folder);
    const Spread l = spread(load), p = spread(parse), q = spread(ratio);
    std::printf("BENCH name=tarn_dataset_load objects=%d images=%d textures=%d files=%zu rounds=%d "
                "load_median_ms=%.3f load_min_ms=%.3f load_max_ms=%.3f parse_median_ms=%.3f parse_min_ms=%.3f "
                "parse_max_ms=%.3f ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f\n",
                objectFiles * objectsPerFile, textureCount * imagesPerTexture, textureCount, files.size(), rounds,
                l.median, l.low, l.high, p.median, p.low, p.high, q.median, q.low, q.high);
    return 0;
}
