// The coefficient writer that the filter designer uses, read back by the converter's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QDspSrcCoefficientFile.h"
#include "TempFolder.h"

namespace
{

uint64_t NoExtra(uint32_t, uint32_t, uint32_t)
{
    return 0;
}

// Taps whose every bit matters: irrational values of both signs, a subnormal and a zero.
std::vector<double> Taps(size_t n)
{
    std::vector<double> h(n);
    for (size_t i = 0; i < n; ++i)
        h[i] = std::sin(1.0 + 0.37 * (double)i) / std::sqrt((double)(i + 2));
    h[n / 2] = 4.9e-324;
    h[n - 1] = 0.0;
    return h;
}

} // namespace

TEST(SrcCoefficientWriter, WrittenFilesReadBackBitForBit)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    struct Case
    {
        uint32_t up, down, taps;
    };
    // Decimation, interpolation with a last phase cut short, a rational stage.
    for (const Case c : {Case{1, 4, 33}, Case{3, 1, 40}, Case{160, 147, 1001}})
    {
        SCOPED_TRACE(testing::Message() << c.up << "/" << c.down << " " << c.taps);
        const std::string path = folder / "stage.coef";
        // A longer file at the path beforehand: the writer must leave nothing of it behind.
        std::ofstream(path, std::ios::binary) << std::string(16 + 8 * 2000, '\x7f');
        const std::vector<double> h = Taps(c.taps);
        ASSERT_TRUE(QDspSrcCoefficientFile::Write(path, c.up, c.down, h));
        EXPECT_EQ(16 + 8 * (uintmax_t)c.taps, std::filesystem::file_size(path));

        QDspSrcCoefficientFile f;
        ASSERT_EQ(QDSP_STAGE_OK, f.Read(path, NoExtra));
        EXPECT_EQ(c.up, f.GetUpFactor());
        EXPECT_EQ(c.down, f.GetDownFactor());
        ASSERT_EQ(c.taps, f.GetTapCount());
        EXPECT_EQ(0, std::memcmp(h.data(), f.Taps().Data(), 8 * h.size()));
    }
}

TEST(SrcCoefficientWriter, ReportsAFileItCannotWrite)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    EXPECT_FALSE(QDspSrcCoefficientFile::Write(folder / "missing/stage.coef", 2, 1, Taps(9)));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}
