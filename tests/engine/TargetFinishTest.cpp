// The end of a job's targets when one of them cannot take its name: which stay, which go.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FolderEntries.h"
#include "QDspChannelsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDffFile.h"
#include "QDspNChAudioBuffer.h"
#include "QDspSampleRateChunk.h"
#include "QDspSink.h"
#include "SrcJobIo.h"
#include "TempFolder.h"

namespace
{
// Each case has three targets, so a first, a middle and a last one can fail; every string in the
// table's left column needs exactly this many letters.
const int kFiles = 3;
// Stands in each target before the writers open, so a target that was never replaced can be told
// from a new one by its content.
const char kOld[] = "an earlier take\n";

std::string Target(const TempFolder& dir, bool dsd, int f)
{
    return dir / ("t" + std::to_string(f) + (dsd ? ".dff" : ".wav"));
}

// Writes a few frames to every target: one mono file each.
bool OpenSink(QDspSink& sink, const std::vector<std::string>& paths)
{
    std::vector<QDspSinkFormat> formats(paths.size());
    for (QDspSinkFormat& format : formats)
    {
        format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        format.channels = 1;
        format.samplerate = 44100;
    }
    if (sink.Open(paths, formats, 0, 64, 1.0f) != QDspSink::OPEN_OK)
        return false;
    QDspNChAudioBuffer<double> block;
    // One channel per path, because every file is mono: three paths take a block of 3 channels
    // with 64 frames each.
    if (!block.Resize(static_cast<int32_t>(paths.size()), 64))
        return false;
    for (int32_t c = 0; c < static_cast<int32_t>(paths.size()); ++c)
        for (int t = 0; t < 64; ++t)
            block.Channel(c)[t] = 0.25;
    return sink.Write(block);
}

bool OpenDff(std::vector<QDspDffFile>& files, const std::vector<std::string>& paths)
{
    // Sized once before any file is opened, so no open file has to move while the vector grows.
    files.resize(paths.size());
    const std::vector<unsigned char> bytes(64, 0x69);
    for (size_t f = 0; f < paths.size(); ++f)
    {
        QDspChannelsChunk* channels = new QDspChannelsChunk();
        channels->SetStandardIds(1);
        if (files[f].OpenWrite(paths[f].c_str(), channels, new QDspSampleRateChunk(2822400),
                               new QDspCompressionTypeChunk(), nullptr, nullptr, nullptr) != QDSP_DFF_OK ||
            files[f].WriteDsd(bytes.data(), static_cast<uint32_t>(bytes.size())) != QDSP_DFF_OK)
            return false;
    }
    return true;
}
} // namespace

// Puts an earlier take under every name, opens new targets over them, blocks at most one name,
// then finishes the job and reads back what stands under each name. The order of closing decides
// the result: with file 1 blocked, PCM has already closed file 0 and gives "nxo", while DSDIFF has
// already closed file 2 and gives "oxn".
TEST(TargetFinish, AFailedCloseRemovesTheTargetsNotYetClosedAndKeepsTheOnesBefore)
{
    // Per target: 'n' the new file under its name, 'o' the earlier take still there, 'x' the one
    // that could not take its name (a folder stands there). DSDIFF targets close last first,
    // a sink's files in file order.
    struct Case
    {
        const char* what;
        bool dsd;
        int blocked; // -1: none
        bool ok;
        bool stopped;
        // One letter per target by file index, for DSDIFF too, although those close from the last
        // to the first.
        const char* left;
        bool kept;
    } cases[] = {
        {"PCM, all close", false, -1, true, false, "nnn", true},
        {"PCM, the first fails", false, 0, true, false, "xoo", false},
        {"PCM, the middle one fails", false, 1, true, false, "nxo", false},
        {"PCM, the last fails", false, 2, true, false, "nnx", false},
        {"PCM, stopped", false, -1, true, true, "ooo", false},
        {"PCM, failed", false, -1, false, false, "ooo", false},
        {"DSDIFF, all close", true, -1, true, false, "nnn", true},
        {"DSDIFF, the last fails", true, 2, true, false, "oox", false},
        {"DSDIFF, the middle one fails", true, 1, true, false, "oxn", false},
        {"DSDIFF, the first fails", true, 0, true, false, "xnn", false},
        {"DSDIFF, stopped", true, -1, true, true, "ooo", false},
        {"DSDIFF, failed", true, -1, false, false, "ooo", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the entry count at the end sees only this case's files.
        TempFolder dir;
        std::vector<std::string> paths;
        for (int f = 0; f < kFiles; ++f)
        {
            paths.push_back(Target(dir, c.dsd, f));
            // The temporary stream closes at the end of the statement, so the old take is on disk
            // before the target is opened.
            std::ofstream(paths.back()) << kOld;
        }
        QDspSink sink;
        std::vector<QDspDffFile> dff;
        ASSERT_TRUE(c.dsd ? OpenDff(dff, paths) : OpenSink(sink, paths));
        if (c.blocked >= 0)
        {
            // Done only after the targets are open, so that opening succeeds and the close is what
            // fails. The old take must go first, since a directory cannot be created over an
            // existing file.
            std::filesystem::remove(paths[static_cast<size_t>(c.blocked)]);
            std::filesystem::create_directory(paths[static_cast<size_t>(c.blocked)]);
        }
        bool kept = false;
        if (c.dsd)
        {
            SrcDffUnits units(dff);
            // The length counts one-bit samples: 64 bytes per file hold 8 * 64 = 512 of them. The
            // PCM branch passes its 64 frames.
            kept = SrcFinishTargets(units, 8 * 64, 0, c.ok, c.stopped);
        }
        else
        {
            SrcSinkUnits units(sink);
            kept = SrcFinishTargets(units, 64, 0, c.ok, c.stopped);
        }
        EXPECT_EQ(kept, c.kept);
        std::string left;
        for (const std::string& path : paths)
        {
            const std::string bytes = FileBytes(path);
            // The folder is tested first, as its bytes say nothing. A new file is known by the
            // first four bytes of its container; anything else becomes '?', which no expected
            // string contains, so the case fails.
            left += std::filesystem::is_directory(path)                 ? 'x'
                    : bytes == kOld                                     ? 'o'
                    : bytes.compare(0, 4, c.dsd ? "FRM8" : "RIFF") == 0 ? 'n'
                                                                        : '?';
        }
        EXPECT_EQ(left, c.left);
        // No temporary file stays beside them.
        EXPECT_EQ(FolderEntries(dir.Path()).size(), static_cast<size_t>(kFiles));
    }
}
