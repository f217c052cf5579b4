// The converter's fuzz corpora as normal tests: every seed, every prefix of
// it and every seed with one byte set to 0xFF go through the fuzz bodies.
#include <gtest/gtest.h>

#include <algorithm>

#include "../fuzz/SrcFuzzInput.h"
#include "CorpusFiles.h"
#include "DffTestSupport.h"

namespace
{

const std::string kCorpus = KORVANE_TEST_SOURCE_DIR "/fuzz/corpus/";

const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

template <typename Body> void RunSeedsPrefixesAndDamagedBytes(const std::string& dir, size_t minSeeds, Body body)
{
    const std::vector<std::string> names = CorpusFiles(dir);
    ASSERT_GE(names.size(), minSeeds) << dir;
    for (const std::string& name : names)
    {
        const std::string bytes = dfftest::ReadAll(dir + name);
        EXPECT_EQ(0, body(Bytes(bytes), bytes.size())) << name;
        for (size_t n = 0; n < bytes.size(); ++n)
        {
            EXPECT_EQ(0, body(Bytes(bytes), n)) << name << " cut at " << n;
            std::string damaged = bytes;
            damaged[n] = '\xff';
            EXPECT_EQ(0, body(Bytes(damaged), damaged.size())) << name << " byte " << n;
        }
    }
}

bool ValidStage(const std::string& path)
{
    QDspSrcStage s;
    return s.Init(path) == 0;
}

TEST(SrcFuzzCorpus, CoefficientSeedsPrefixesAndDamagedBytes)
{
    const std::string dir = kCorpus + "SrcCoefficients/";
    // Regression seeds from fuzzer finds may be files the stage now refuses.
    for (const std::string& name : CorpusFiles(dir))
    {
        if (name.compare(0, 8, "regress_") != 0)
        {
            EXPECT_TRUE(ValidStage(dir + name)) << name;
        }
    }
    RunSeedsPrefixesAndDamagedBytes(dir, 6, korvane_fuzz::FuzzSrcCoefficientsBytes);
}

TEST(SrcFuzzCorpus, ArchitectureSeedsPrefixesAndDamagedBytes)
{
    RunSeedsPrefixesAndDamagedBytes(kCorpus + "SrcArchitecture/", 4, korvane_fuzz::FuzzSrcArchitectureBytes);
}

// The fuzz bodies themselves must see faults: a stage whose outputs come out
// wrong or missing, here one that is not finite, is reported.
TEST(SrcFuzzCorpus, BodiesReportBrokenInvariants)
{
    std::vector<double> y = korvane_fuzz::GuardedOutput(4);
    EXPECT_FALSE(korvane_fuzz::AllFinite(y.data(), 4)); // never written
    EXPECT_TRUE(korvane_fuzz::GuardIntact(y, 4));
    y[4] = 0.0;
    EXPECT_FALSE(korvane_fuzz::GuardIntact(y, 4)); // written past the count

    // Taps of 1e200 are finite but may overflow: the body then checks nothing
    // beyond crashes and counts; taps of 1e100 must give finite outputs.
    std::vector<uint8_t> file(16 + 3 * 8);
    const uint32_t header[4] = {2, 1, 0, 3};
    std::memcpy(file.data(), header, 16);
    for (double h : {1e100, 1e200})
    {
        const double taps[3] = {h, -h, h};
        std::memcpy(file.data() + 16, taps, sizeof(taps));
        EXPECT_EQ(h < 1e150, korvane_fuzz::TapsBounded(file.data(), file.size(), 3)) << h;
        EXPECT_EQ(0, korvane_fuzz::FuzzSrcCoefficientsBytes(file.data(), file.size())) << h;
    }
}

// Run once by hand to renew the coefficient seeds: KORVANE_SEED_DIR=<folder> test_dsp
// --gtest_also_run_disabled_tests --gtest_filter=SrcFuzzCorpus.DISABLED_WriteCoefficientSeeds
TEST(SrcFuzzCorpus, DISABLED_WriteCoefficientSeeds)
{
    const char* dir = getenv("KORVANE_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // Every kernel and the paths inside it: even and odd taps per phase, N above and below M.
    const korvane_fuzz::SrcFuzzCoefficient seeds[] = {
        {"interpolate_2_even.coef", 2, 1, 8}, {"interpolate_3_odd.coef", 3, 1, 7},
        {"plain_filter.coef", 1, 1, 5},       {"decimate_3.coef", 1, 3, 13},
        {"decimate_4_short.coef", 1, 4, 3},   {"rational_up_3_2.coef", 3, 2, 17},
        {"rational_down_2_3.coef", 2, 3, 16}, {"rational_160_147.coef", 160, 147, 161},
    };
    for (const korvane_fuzz::SrcFuzzCoefficient& s : seeds)
        ASSERT_TRUE(korvane_fuzz::WriteSrcCoefficients(std::string(dir) + "/" + s.name, s.up, s.down,
                                                       korvane_fuzz::TriangleTaps(s.taps)));
    // Bytes after the last tap are ignored.
    const std::string trailing = std::string(dir) + "/trailing_bytes.coef";
    ASSERT_TRUE(korvane_fuzz::WriteSrcCoefficients(trailing, 2, 1, korvane_fuzz::TriangleTaps(4)));
    std::ofstream(trailing, std::ios::binary | std::ios::app) << "extra";
}

} // namespace
