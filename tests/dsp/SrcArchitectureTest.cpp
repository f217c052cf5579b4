// The architecture file reader: sections, counts, ends of file and the test
// open of every named coefficient file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "QDspSrcArchitecture.h"
#include "TempFolder.h"

namespace
{

class SrcArchitecture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        dir = folder.Path();
        for (int i = 0; i < 20; ++i)
            std::ofstream(dir + "/c" + std::to_string(i)) << "x";
    }

    int Read(const std::string& text, int in = 44100, int out = 48000)
    {
        std::ofstream(dir + "/korvane.arch", std::ios::binary | std::ios::trunc) << text;
        arch = QDspSrcArchitecture();
        return arch.Read(in, out, dir);
    }

    TempFolder folder{"korvane-srcarch-"};
    std::string dir;
    QDspSrcArchitecture arch;
};

TEST_F(SrcArchitecture, FindsTheEntryAndItsFiles)
{
    // The first section is for another input rate; comment lines are skipped.
    EXPECT_EQ(0, Read("<in:48000>\n<out:48000>\n1\nc9\n# comment\n<in:44100>\nnote\n<out:96000>\n1\nc8\n"
                      "<out:48000>\n2\nc1\nc2\n<in:96000>\n"));
    ASSERT_EQ(2u, arch.Paths().size());
    EXPECT_EQ(dir + "/c1", arch.Paths()[0]);
    EXPECT_EQ(dir + "/c2", arch.Paths()[1]);

    // Windows line ends and lines far longer than 255 characters read whole.
    EXPECT_EQ(0, Read(std::string(250, 'x') + "<in:44100>\r\n<out:48000>\r\n1\r\nc3\r\n"));
    ASSERT_EQ(1u, arch.Paths().size());
    EXPECT_EQ(dir + "/c3", arch.Paths()[0]);

    std::string twenty = "<in:44100>\n<out:48000>\n20\n";
    for (int i = 0; i < 20; ++i)
        twenty += "c" + std::to_string(i) + "\n";
    EXPECT_EQ(0, Read(twenty));
    EXPECT_EQ(20u, arch.Paths().size());

    // An output tag on the last line reads the count as empty: no files.
    EXPECT_EQ(0, Read("<in:44100>\n<out:48000>\n"));
    EXPECT_TRUE(arch.Paths().empty());
}

TEST_F(SrcArchitecture, ReportsEachWayAnEntryCanFail)
{
    struct Case
    {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"<in:48000>\n<out:44100>\n1\nc1\n", 2},
        {"<in:44100>\n<out:96000>\n1\nc1\n<in:48000>\n<out:48000>\n1\nc1\n", 3},
        {"<in:44100>\n<out:96000>\n1\nc1\n", 3},
        {"<in:44100>\n<in:88200><out:48000>\n1\nc1\n", 3},
        {"<in:44100>", 4},
        {"<in:44100>\n<out:48000>", 4},
        {"<in:44100>\n<out:48000>\n3\nc1\nc2", 4},
        {"<in:44100>\n<out:48000>\n21\n", 5},
        {"<in:44100>\n<out:48000>\n-1\n", 5},
        {"<in:44100>\n<out:48000>\n3\nc1\nc2\n", 6}, // the third name is empty: the folder itself
        {"<in:44100>\n<out:48000>\n1\nmissing\n", 6},
        {"<in:44100>\n<out:48000>\n1\nnull\n", 6}, // a device: reading it could block
        {"<in:44100>\n<out:48000>\n1\nfifo\n", 6}, // opening a FIFO blocks
    };
    ASSERT_EQ(0, symlink("/dev/null", (dir + "/null").c_str()));
    ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0644));
    const int writer = open((dir + "/fifo").c_str(), O_RDWR | O_NONBLOCK); // so a wrong open would not block
    ASSERT_GE(writer, 0);
    for (const Case& c : cases)
        EXPECT_EQ(c.result, Read(c.text)) << c.text;
    close(writer);

    unlink((dir + "/korvane.arch").c_str());
    EXPECT_EQ(1, arch.Read(44100, 48000, dir));
    mkdir((dir + "/korvane.arch").c_str(), 0755);
    EXPECT_EQ(1, arch.Read(44100, 48000, dir));
    rmdir((dir + "/korvane.arch").c_str());
    ASSERT_EQ(0, symlink("/dev/null", (dir + "/korvane.arch").c_str()));
    EXPECT_EQ(1, arch.Read(44100, 48000, dir));
}

} // namespace
