// Replays corpus files through a harness body without libFuzzer: every file named, and every file in
// every folder named. Fails when a folder is empty or missing, so a lost corpus does not pass unseen.
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
    {
        std::error_code error;
        if (fs::is_directory(argv[i], error))
        {
            const std::size_t before = files.size();
            for (const auto& entry : fs::directory_iterator(argv[i]))
            {
                if (entry.is_regular_file())
                {
                    files.push_back(entry.path());
                }
            }
            if (files.size() == before)
            {
                std::fprintf(stderr, "replay: corpus folder %s is empty\n", argv[i]);
                return 1;
            }
        }
        else if (fs::is_regular_file(argv[i], error))
        {
            files.push_back(argv[i]);
        }
        else
        {
            std::fprintf(stderr, "replay: no corpus at %s\n", argv[i]);
            return 1;
        }
    }
    if (files.empty())
    {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...\n", argv[0]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("replay: %s (%zu bytes)\n", file.filename().c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replay: %zu inputs ran\n", files.size());
    return 0;
}
