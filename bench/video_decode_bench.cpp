// Decodes every frame of a Theora clip as fast as possible into RGBA bytes (TH_RGBX: opaque) through the clip API (decode, conversion,
// frame ring), the measure set beside the bare libtheora decode of the same file.
//   video_decode_bench FILE [PASSES]
// Prints a BENCH line in the format of the peer's reference decoder (per-frame times), plus the size of the
// frame ring and the resident memory the clip added.
#include "bench/BenchStage.h"
#include "video/OgvDataSource.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvOutputMode.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FILE [PASSES]\n", argv[0]);
        return 2;
    }
    int passes = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<double> times;
    double ringMegabytes = 0.0;
    double clipMegabytes = 0.0;
    double loadedMegabytes = 0.0;
    int width = 0;
    int height = 0;
    for (int pass = 0; pass < passes; ++pass)
    {
        // One copy of the file in memory, as the bare decoder holds it.
        std::ifstream file(argv[1], std::ios::binary | std::ios::ate);
        int64_t size = file ? static_cast<int64_t>(file.tellg()) : 0;
        if (size <= 0)
        {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
            return 1;
        }
        auto data = std::make_unique<unsigned char[]>(size);
        file.seekg(0);
        file.read(reinterpret_cast<char*>(data.get()), size);
        double before = bench::residentMegabytes();
        OgvVideoClip_Theora clip(std::make_unique<OgvMemoryFileDataSource>(std::move(data), size, argv[1]), TH_RGBX, 8,
                                 false);
        clip.load();
        // The ring is allocated and written once here; the decoder's pictures fill as it decodes.
        loadedMegabytes = bench::residentMegabytes() - before;
        width = clip.getWidth();
        height = clip.getHeight();
        while (!clip.isEndOfFile())
        {
            auto start = std::chrono::steady_clock::now();
            clip.decodeNextFrame();
            auto end = std::chrono::steady_clock::now();
            // Frames are taken as fast as they come, not at their display time.
            if (clip.getFrameQueue()->getReadyCount() > 0)
            {
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                clip.popFrame();
            }
        }
        OgvFrameQueue* queue = clip.getFrameQueue();
        ringMegabytes = queue->getSize() * queue->front()->getBufferSize() / (1024.0 * 1024.0);
        // Everything the clip added: its frame ring, the decoder's own pictures and tables, the Ogg buffers.
        clipMegabytes = std::max(clipMegabytes, bench::residentMegabytes() - before);
    }
    if (times.empty())
    {
        std::fprintf(stderr, "%s: no frame decoded\n", argv[0]);
        return 1;
    }
    double sum = 0.0;
    for (double t : times)
    {
        sum += t;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    double mean = sum / n;
    std::printf("# theora %dx%d, %zu frames decoded to RGBA over %d passes\n", width, height, n, passes);
    std::printf("BENCH name=tarn_video_decode frames=%zu mean_ms=%.3f median_ms=%.3f items_per_s=%.1f "
                "unit=frames_per_s ring_mb=%.1f loaded_mb=%.1f clip_mb=%.1f\n",
                n, mean, median, 1000.0 / mean, ringMegabytes, loadedMegabytes, clipMegabytes);
    return 0;
}
