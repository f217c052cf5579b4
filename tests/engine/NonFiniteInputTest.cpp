#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "P2DTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"

using namespace dsdtest;

// A NaN and an infinity in a float input read as silence: the targets stay clean around them
// and the job says once how many there were.
TEST(NonFiniteInput, ReadAsZeroAndCountedOnce)
{
    TempFolder dir;
    const std::string clean = dir / "clean.wav", path = dir / "in.wav";
    std::vector<double> x = tones::Sine(8820, 0.5, 1000.0, 44100.0);
    ASSERT_TRUE(WritePcmFile(clean, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, x));
    x[3000] = std::numeric_limits<double>::quiet_NaN();
    x[6000] = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, x));
    const std::string warning = path + " holds 2 samples that are not finite numbers; they were read as 0.";

    SrcConfigurationP2P p2p;
    ASSERT_TRUE(AddInputs(p2p, {clean, path}, dir / "pcm", SRC_BATCH_NORMAL));
    p2p.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    p2p.EditTargetFormat().samplerate = 48000;
    ASSERT_EQ(p2p.Check(false), 0);
    RunResult run = RunConversion<SrcConversionP2P>(p2p);
    ASSERT_EQ(run.jobsDone, 2) << run.out;
    EXPECT_EQ(Count(run.out, warning), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "not finite"), 1u) << run.out;
    SF_INFO info = SF_INFO();
    std::vector<double> reference, y;
    ASSERT_TRUE(ReadPcm(TargetOf(p2p, 0), info, reference));
    ASSERT_TRUE(ReadPcm(TargetOf(p2p, 1), info, y));
    ASSERT_EQ(y.size(), reference.size());
    // Each bad sample is a lone zero in the tone: the output moves by at most the tone's level
    // there, within the filter's reach, and nowhere else.
    double nearPeak = 0.0, farPeak = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(y[i])) << i;
        const double d = std::fabs(y[i] - reference[i]);
        const bool near = std::fabs(static_cast<double>(i) - 3000 * 48000.0 / 44100.0) < 400 ||
                          std::fabs(static_cast<double>(i) - 6000 * 48000.0 / 44100.0) < 400;
        (near ? nearPeak : farPeak) = std::max(near ? nearPeak : farPeak, d);
    }
    EXPECT_LT(nearPeak, 0.55);
    EXPECT_LT(farPeak, 1e-4);

    SrcConfigurationP2D p2d;
    ASSERT_TRUE(AddInputs(p2d, {path}, dir / "dsd", SRC_BATCH_NORMAL));
    p2d.SetTargetRate(2822400);
    run = RunConversion<SrcConversionP2D>(p2d, 4096);
    ASSERT_EQ(run.jobsDone, 1) << run.out;
    EXPECT_EQ(Count(run.out, warning), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "Modulator resets"), 0u) << run.out;
}
