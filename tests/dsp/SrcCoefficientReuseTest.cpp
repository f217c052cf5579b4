// Coefficient files are kept in memory between jobs: a file read again must
// give exactly what the disk holds now, never what an earlier job checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "QDspSrcCoefficientFile.h"
#include "SrcSignals.h"

namespace
{

uint64_t NoExtra(uint32_t, uint32_t, uint32_t)
{
    return 0;
}

std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "/srcreuse_" + std::to_string(getpid()) + "_" + name;
}

std::vector<double> Taps(double scale)
{
    std::vector<double> h(37);
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = scale * (double)(i + 1) / 64.0;
    return h;
}

// The taps as the reader pads them: K * L doubles, zeros past N.
std::vector<double> Read(const std::string& path, int& result)
{
    QDspSrcCoefficientFile f;
    result = f.Read(path, NoExtra);
    if (result != QDSP_STAGE_OK)
        return {};
    const uint32_t n = f.GetTapsPerPhase() * f.GetUpFactor();
    return std::vector<double>(f.Taps().Data(), f.Taps().Data() + n);
}

std::vector<double> Padded(std::vector<double> h, size_t n)
{
    h.resize(n, 0.0);
    return h;
}

} // namespace

TEST(SrcCoefficientReuse, ASecondReadFollowsTheFileAsItIsNow)
{
    const std::string path = TempPath("taps");
    srctest::WriteCoefficients(path, 4, 3, Taps(1.0));
    int r = -1;
    const std::vector<double> first = Read(path, r);
    ASSERT_EQ(QDSP_STAGE_OK, r);
    EXPECT_EQ(Padded(Taps(1.0), 40), first);
    EXPECT_EQ(first, Read(path, r));
    EXPECT_EQ(QDSP_STAGE_OK, r);

    // Rewritten in place, same size and inode, other taps.
    srctest::WriteCoefficients(path, 4, 3, Taps(-0.5));
    EXPECT_EQ(Padded(Taps(-0.5), 40), Read(path, r));
    EXPECT_EQ(QDSP_STAGE_OK, r);

    // One tap byte damaged in place: the checksum must be computed again.
    {
        std::fstream f(path.c_str(), std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(16 + 8 * 5 + 3);
        f.put('\x5a');
    }
    Read(path, r);
    EXPECT_EQ(QDSP_STAGE_BAD_CHECKSUM, r);

    srctest::WriteCoefficients(path, 4, 3, std::vector<double>(20, 0.1), 37);
    Read(path, r);
    EXPECT_EQ(QDSP_STAGE_SHORT_FILE, r);

    std::remove(path.c_str());
    Read(path, r);
    EXPECT_EQ(QDSP_STAGE_CANNOT_OPEN, r);
}
