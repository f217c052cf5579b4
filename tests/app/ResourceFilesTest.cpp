/*
 * Moves the process into a folder full of matching files and checks that SrcListResourceFiles
 * still finds them only through a location that names the folder in full.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "CommandLineTestSupport.h"
#include "SrcResourceFiles.h"

TEST(ResourceFiles, LocationNeverMeansTheWorkingFolder)
{
    TempFolder dir;
    std::ofstream(dir / "b.xrc") << "<resource/>";
    std::ofstream(dir / "a.xrc") << "<resource/>";
    std::ofstream(dir / "notes.txt") << "x";
    // The working folder holds resources too: none of them may ever be found.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);

    wxArrayString files;
    const struct
    {
        std::string location;
        size_t count;
    } table[] = {
        {"", 0},
        {"*.xrc", 0},
        {"a.xrc", 0},
        {"./*.xrc", 0},
        {dir / "missing/*.xrc", 0},
        {dir / "*.png", 0},
        {dir / "a.xrc", 1},
        {dir / "*.xrc", 2},
    };
    // The same list serves every row, so the counts also show that a call drops earlier results:
    // the last row would otherwise give 3.
    for (const auto& e : table)
    {
        EXPECT_EQ(SrcListResourceFiles(wxString::FromUTF8(e.location.c_str()), files), e.count > 0) << e.location;
        EXPECT_EQ(files.size(), e.count) << e.location;
    }
    SrcListResourceFiles(wxString::FromUTF8((dir / "*.xrc").c_str()), files);
    // b.xrc was created first, yet a.xrc must lead the list.
    EXPECT_EQ(files[0], wxString::FromUTF8((dir / "a.xrc").c_str()));
    ASSERT_EQ(chdir(cwd), 0);
}
