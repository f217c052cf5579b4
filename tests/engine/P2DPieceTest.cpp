#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>

#include "P2DTestSupport.h"
#include "QDspInterpolDs.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcFormatText.h"
#include "SrcJobTiming.h"

using namespace dsdtest;

// The conversion runs each channel's converter piece by piece, on a thread of its own. What
// it writes must be, bit for bit, what one converter and one modulator per channel give
// when they run whole blocks, and its reset reports must count per block as before.
namespace
{
struct Row
{
    int inRate;
    int dsdRate;
    int channels;
    int block;
    size_t frames;
    int type;
    double gain;
    bool history;
};
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.inRate << " -> " << r.dsdRate << ", " << r.channels << " channels, block " << r.block << ", " << r.frames
        << " frames, type " << r.type << ", gain " << r.gain << (r.history ? ", history" : "");
}

// A tone and a slower one per channel, different in every channel.
std::vector<std::vector<double>> Signal(const Row& r)
{
    std::vector<std::vector<double>> x(static_cast<size_t>(r.channels));
    for (int c = 0; c < r.channels; ++c)
    {
        x[c] = Sine(r.frames, 0.4, 997.0 + 311.0 * c, r.inRate);
        const std::vector<double> low = Sine(r.frames, 0.2, 53.0 + 7.0 * c, r.inRate);
        for (size_t i = 0; i < r.frames; ++i)
            x[c][i] += low[i];
    }
    return x;
}

struct Reference
{
    std::vector<std::vector<unsigned char>> bytes; // per channel, cut to the target's length
    // In the order the conversion logs them: the text up to the time, and the DSD samples
    // from the job's start to the start and the end of the block the resets come from.
    struct ResetLine
    {
        std::string text;
        uint64_t blockStart, blockEnd;
    };
    std::vector<ResetLine> resetLines;
    uint64_t length = 0; // of the target, in DSD samples
};

// Whole blocks of I frames through a converter and a modulator per channel, the input
// followed by the latency padding and zeros up to the last block's end; the length cut as
// the conversion cuts its target.
Reference WholeBlocks(const Row& r, const std::vector<std::vector<double>>& x)
{
    Reference ref;
    QDspSrc prototype;
    EXPECT_EQ(prototype.Init(QDspIndexFromRate(r.inRate), QDspIndexFromRate(r.dsdRate), KORVANE_COEFF_DIR,
                             static_cast<uint32_t>(r.block)),
              0);
    const uint32_t in = prototype.GetInputBlockSize(), out = prototype.GetOutputBlockSize();
    const double latency = prototype.GetLatency();
    const uint64_t total = r.frames + SrcLatencyPadding(latency, prototype.GetRatio());
    const uint64_t blocks = (total + in - 1) / in;
    const uint64_t length = std::min<uint64_t>(SrcTargetLength(total, r.inRate, r.dsdRate, latency), blocks * out);
    std::vector<QDspSrc> converters(static_cast<size_t>(r.channels), prototype);
    std::vector<QDspInterpolDs> modulators(static_cast<size_t>(r.channels));
    for (QDspInterpolDs& m : modulators)
        EXPECT_EQ(m.Init(r.type, r.dsdRate, r.history, true, false, r.history, r.gain, 24), 0);
    ref.bytes.assign(static_cast<size_t>(r.channels), std::vector<unsigned char>(blocks * out / 8));
    std::vector<double> block(in), resampled(out);
    for (uint64_t b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < r.channels; ++c)
        {
            for (uint32_t i = 0; i < in; ++i)
                block[i] = b * in + i < r.frames ? x[c][b * in + i] : 0.0;
            converters[c].Process(resampled.data(), block.data());
            modulators[c].Process(reinterpret_cast<char*>(ref.bytes[c].data() + b * (out / 8)), resampled.data(), out,
                                  1);
        }
        for (int c = r.channels; c-- > 0;)
        {
            if (modulators[c].m_resets > 0)
                ref.resetLines.push_back(
                    {Utf8(wxString::Format("Modulator resets (%i) in channel %i at: ", modulators[c].m_resets, c + 1)),
                     b * out, (b + 1) * out});
            modulators[c].ClearBlockReport();
        }
    }
    for (std::vector<unsigned char>& bytes : ref.bytes)
        bytes.resize(length / 8);
    ref.length = length;
    return ref;
}

std::vector<std::string> ResetLines(const std::string& log)
{
    std::vector<std::string> lines;
    for (size_t at = log.find("Modulator resets"); at != std::string::npos; at = log.find("Modulator resets", at + 1))
        lines.push_back(log.substr(at, log.find('\n', at) - at));
    return lines;
}

// Milliseconds of a "%ih:%im:%is.%ims" text; -1 when it does not read.
double ParseDuration(const std::string& text)
{
    int h = 0, m = 0, sec = 0, ms = 0;
    if (std::sscanf(text.c_str(), "%dh:%dm:%ds.%dms", &h, &m, &sec, &ms) != 4)
        return -1.0;
    return ((h * 60.0 + m) * 60.0 + sec) * 1000.0 + ms;
}

class P2DPieces : public testing::TestWithParam<Row>
{
};
} // namespace

TEST_P(P2DPieces, TargetIsTheWholeBlockRunBitForBit)
{
    const Row r = GetParam();
    TempFolder dir;
    const std::vector<std::vector<double>> x = Signal(r);
    ASSERT_TRUE(WriteWav(dir / "in.wav", r.inRate, r.channels, Interleave(x)));
    std::vector<double> read;
    SF_INFO info;
    ASSERT_TRUE(ReadPcm(dir / "in.wav", info, read));
    std::vector<std::vector<double>> input(static_cast<size_t>(r.channels));
    for (int c = 0; c < r.channels; ++c)
        input[c] = Column(read, r.channels, c, 0, r.frames); // as the source reads it

    SrcConfigurationP2D config;
    ASSERT_TRUE(AddInputs(config, {dir / "in.wav"}, dir / "out", SRC_BATCH_NORMAL));
    config.SetTargetRate(r.dsdRate);
    config.SetModulatorType(r.type);
    config.SetGain(r.gain);
    config.SetStabilizer(true);
    config.SetDither(false);
    config.SetHistory(r.history);
    ASSERT_EQ(config.Check(false), 0);
    const RunResult run = RunConversion<SrcConversionP2D>(config, r.block);
    ASSERT_EQ(run.jobsDone, 1) << run.out;

    const Reference ref = WholeBlocks(r, input);
    const DffContents dff = ReadDff(TargetOf(config, 0));
    ASSERT_TRUE(dff.ok);
    ASSERT_EQ(dff.channels, r.channels);
    ASSERT_EQ(dff.ByteFrames(), ref.bytes[0].size());
    for (int c = 0; c < r.channels; ++c)
    {
        size_t differing = 0, first = SIZE_MAX;
        for (size_t i = 0; i < ref.bytes[c].size(); ++i)
            if (dff.frames[i * r.channels + c] != ref.bytes[c][i])
            {
                ++differing;
                first = std::min(first, i);
            }
        EXPECT_EQ(differing, 0u) << "channel " << c << ", first differing byte " << first;
    }
    // The time a line names is the end of the piece that reset last: within its block, and
    // never more than a piece past the target's end.
    const std::vector<std::string> lines = ResetLines(run.out);
    ASSERT_EQ(lines.size(), ref.resetLines.size()) << run.out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const Reference::ResetLine& expected = ref.resetLines[i];
        ASSERT_EQ(lines[i].compare(0, expected.text.size(), expected.text), 0) << lines[i];
        const double at = ParseDuration(lines[i].substr(expected.text.size()));
        const double ms = 1000.0 / r.dsdRate;
        EXPECT_GE(at, std::floor(expected.blockStart * ms)) << lines[i];
        EXPECT_LE(at, std::floor(expected.blockEnd * ms)) << lines[i];
        EXPECT_LE(at, std::floor((ref.length + SrcConversionP2D::PIECE_SAMPLES) * ms)) << lines[i];
    }
    if (r.gain > 2.0)
    {
        EXPECT_FALSE(ref.resetLines.empty()) << "the loud row should make the stabiliser work";
    }
}

// Pieces of one period and of many, a last piece shorter than the others, pieces that end
// inside a byte (384 kHz: 130977 samples), one piece per block (the smallest block), a
// prime block size, several channels, and a loud input whose resets are counted per block.
INSTANTIATE_TEST_SUITE_P(Rows, P2DPieces,
                         testing::Values(Row{44100, 2822400, 2, 4096, 58807, 2, 1.0, false},
                                         Row{48000, 5644800, 3, 1001, 30011, 1, 1.0, true},
                                         Row{384000, 2822400, 1, 32896, 400000, 0, 1.0, false},
                                         Row{96000, 2822400, 2, 256, 20001, 1, 1.0, false},
                                         Row{352800, 2822400, 1, 65521, 1000, 2, 1.0, false},
                                         Row{44100, 2822400, 2, 4096, 50000, 2, 4.0, true}),
                         [](const testing::TestParamInfo<Row>& tested)
                         {
                             const Row& r = tested.param;
                             return std::to_string(r.inRate) + "To" + std::to_string(r.dsdRate) + "Block" +
                                    std::to_string(r.block) + "Ch" + std::to_string(r.channels) +
                                    (r.gain > 2.0 ? "Loud" : "");
                         });

TEST(P2DPieces, PiecesAreWholePeriodsThatFitAndCoverTheBlock)
{
    const uint64_t limit = SrcConversionP2D::PIECE_SAMPLES;
    // Synthetic chains: block, up, down, expected piece.
    struct Case
    {
        uint32_t block;
        std::vector<uint32_t> up, down;
        uint32_t piece;
    };
    const Case cases[] = {
        {258720, {2, 320, 147}, {1, 147, 10}, 1470}, // one period gives 94080 samples
        {263040, {147, 4, 8}, {80, 1, 1}, 2160},     // 27 periods of 4704 samples
        {2000, {2, 147}, {1, 10}, 2000},             // the whole block fits
        {524168, {4, 8}, {1, 1}, 4096},              // no down factor: 4096 frames of 32 samples
        {1000, {147}, {7}, 1000},                    // not whole periods: the block as one piece
        {1000, {2}, {0}, 1000},                      // a down factor of 0
        {20, {147}, {40}, 20},                       // a period longer than the block
        {8000, {1 << 20}, {1}, 1},                   // one frame already gives more than the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(SrcConversionP2D::ChoosePieceFrames(c.block, c.up, c.down, limit), c.piece) << c.block;

    // Every shipped chain to a DSD rate, at block sizes from the smallest to the largest.
    for (int inRate : {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000})
        for (int dsdRate : {2822400, 5644800})
            for (int block : {256, 1001, 4096, 32896, 65521, 65536})
            {
                QDspSrc src;
                ASSERT_EQ(src.Init(QDspIndexFromRate(inRate), QDspIndexFromRate(dsdRate), KORVANE_COEFF_DIR,
                                   static_cast<uint32_t>(block)),
                          0);
                std::vector<uint32_t> up, down;
                uint64_t period = 1;
                for (size_t s = 0; s < src.GetStageCount(); ++s)
                {
                    up.push_back(src.GetStage(s).GetUpFactor());
                    down.push_back(src.GetStage(s).GetDownFactor());
                    period *= down.back();
                }
                const uint32_t in = src.GetInputBlockSize();
                const uint32_t piece = SrcConversionP2D::ChoosePieceFrames(in, up, down, limit);
                SCOPED_TRACE(std::to_string(inRate) + " -> " + std::to_string(dsdRate) + ", block " +
                             std::to_string(block));
                ASSERT_GT(piece, 0u);
                EXPECT_EQ(piece % period, 0u);
                EXPECT_LE(piece, in);
                const uint64_t samples = SrcConversionP2D::ChainLength(piece, up, down);
                EXPECT_TRUE(samples <= limit || piece == period) << samples;
                EXPECT_TRUE(piece == in || SrcConversionP2D::ChainLength(piece + period, up, down) > limit);
                EXPECT_EQ((in / piece) * samples + SrcConversionP2D::ChainLength(in % piece, up, down),
                          src.GetOutputBlockSize());
            }
}

// A loud burst at a known time of a quiet tone: the warning names the end of the modulation
// that reset, not the end of the block the source read (which reaches past the whole file at
// the default block size) nor of blocks the file does not have.
TEST(P2DPieces, ResetWarningNamesTheTimeOfTheBurst)
{
    const int rate = 44100;
    struct Case
    {
        double seconds, burstAt;
        int block;
    };
    const Case cases[] = {
        {0.5, 0.1, 32896}, // one block, longer than the file
        {0.8, 0.6, 4096},  // a later block of several
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.seconds << " s, burst at " << k.burstAt << " s, block " << k.block);
        const size_t frames = static_cast<size_t>(k.seconds * rate);
        std::vector<double> x = Sine(frames, 0.1, 1000.0, rate);
        const size_t burst = static_cast<size_t>(k.burstAt * rate), burstFrames = rate / 100;
        for (size_t i = burst; i < burst + burstFrames; ++i)
            x[i] = (i / 2) % 2 ? 1.0 : -1.0;
        TempFolder dir;
        ASSERT_TRUE(WriteWav(dir / "in.wav", rate, 1, x));
        SrcConfigurationP2D config;
        ASSERT_TRUE(AddInputs(config, {dir / "in.wav"}, dir / "out", SRC_BATCH_NORMAL));
        config.SetStabilizer(true);
        config.SetHistory(false);
        const RunResult run = RunConversion<SrcConversionP2D>(config, k.block);
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        const std::vector<std::string> lines = ResetLines(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        const size_t at = lines[0].find(" at: ");
        ASSERT_NE(at, std::string::npos) << lines[0];
        const double ms = ParseDuration(lines[0].substr(at + 5));
        const double pieceMs = 1000.0 * SrcConversionP2D::PIECE_SAMPLES / config.GetTargetRate();
        EXPECT_GE(ms, 1000.0 * k.burstAt) << lines[0];
        EXPECT_LE(ms, 1000.0 * k.burstAt + 10.0 + pieceMs) << lines[0];
    }
}
