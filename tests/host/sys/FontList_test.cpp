// Tests of the system font list (the setup script installs the DejaVu fonts).
#include "host/sys/FontList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// Lists the fonts once and checks the result as a whole: entries have a name and the absolute path
// of an existing file, and they come sorted by name. Two faces are then looked up by exact name.
TEST(FontList, ListsInstalledScalableFontsByNameWithAbsolutePaths)
{
    std::vector<host::sys::SystemFont> fonts;
    ASSERT_TRUE(host::sys::listSystemFonts(fonts));
    ASSERT_FALSE(fonts.empty());
    for (const auto& font : fonts)
    {
        EXPECT_FALSE(font.name.empty());
        ASSERT_FALSE(font.file.empty());
        EXPECT_EQ(font.file[0], '/') << font.file;
        struct stat info;
        EXPECT_EQ(stat(font.file.c_str(), &info), 0) << font.file;
    }
    // The strict comparison lets neighbours with equal names pass.
    EXPECT_TRUE(
        std::is_sorted(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) { return a.name < b.name; }));
    auto sans = std::find_if(fonts.begin(), fonts.end(), [](const auto& f) { return f.name == "DejaVu Sans"; });
    // This must end the test on a miss, since the next line dereferences the iterator.
    ASSERT_NE(sans, fonts.end());
    EXPECT_NE(sans->file.find("DejaVuSans.ttf"), std::string::npos) << sans->file;
    auto bold = std::find_if(fonts.begin(), fonts.end(), [](const auto& f) { return f.name == "DejaVu Sans Bold"; });
    EXPECT_NE(bold, fonts.end());
}

} // namespace
