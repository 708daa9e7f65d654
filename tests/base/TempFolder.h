// A temporary folder for tests that touch the file system, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tarn::test
{

// Makes a freshly named folder under the system's temporary directory when constructed and deletes
// it with its contents when destroyed, so a test's files last exactly as long as the object. The
// helpers take names relative to that root, and writing a file or making a folder creates the
// missing levels above it. Copying is disabled because two owners would each delete the same
// folder.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            auto candidate = std::filesystem::temp_directory_path() / ("tarn-base-" + std::to_string(random()));
            // create_directory returns false for a folder that already exists, so one left by
            // another run is not adopted; the loop draws a new number instead.
            if (std::filesystem::create_directory(candidate))
            {
                root = candidate;
                return;
            }
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempFolder()
    {
        // With an error_code, remove_all reports file system errors there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The absolute path of a name inside the folder ("" for the folder itself).
    std::string path(const std::string& name = "") const
    {
        return name.empty() ? root.string() : (root / name).string();
    }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void makeFolder(const std::string& name) const { std::filesystem::create_directories(root / name); }
    bool exists(const std::string& name) const
    {
        // symlink_status does not follow links, so a dangling link still counts as existing.
        return std::filesystem::exists(std::filesystem::symlink_status(root / name));
    }

    std::filesystem::path root;
};

} // namespace tarn::test
