#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "SrcConfigurationP2D.h"
#include "SrcJobFiles.h"
#include "SrcModHistoryReport.h"
#include "SrcP2DJob.h"
#include "SrcSlotConversion.h"

class QDspChannelsChunk;

// Runs a PCM-to-DSD configuration: per job the inputs are read through one source in
// the configuration's order, every channel is resampled to the DSD rate and modulated
// to 1-bit DSD by a converter and a modulator of its own (on the channel threads), and
// the byte frames go to one DSDIFF target, or in Split to one target per channel. Each
// target carries CHNL from the channel mode (IDs in channel order), FS, CMPR, ABSS from
// the first input's bext time reference and a comment naming the program.
//
// Latency as in P2P: 2 ceil(L / R) silent frames are read past the inputs and the
// targets end after floor(N R + 2 L) DSD samples, N counting those frames, but never
// after the whole byte frames really written (abort, failure).
//
// Memory: a converter made for a DSD rate takes blocks of 8 x the block size, whose DSD-rate
// samples would need over 100 MB of doubles per channel. Each channel therefore runs the
// converter's stages piece by piece over its block, a piece of at most PIECE_SAMPLES DSD
// samples going straight into the modulator; the stages carry their state from piece to
// piece, so the bits are those of one whole-block pass. Blocks, progress and latency are
// the converter's, as if it ran whole blocks. Each channel has two threads: one converts
// the pieces of the block, up to PIECE_SLOTS ahead, the other modulates them in order.
//
// Statistics: while the job records a level history (history on and a report that takes it)
// the modulators' points go to the report after every block, as far as they lie within the
// target's length; otherwise their resets are logged per block with the time they happened.
// A job fails (logged, no job-done event) when it cannot begin, or a read, a DSD write, the
// cut or the close fails.
//
// Block size, coefficient directory and history report are set after construction and
// before Create. Run runs on the GUI thread; BeginJob, ReadBlock,
// WriteBlock and EndJob on the conversion thread; ProcessChannel(c) on channel c's thread.
//
// A batch of several jobs that records no level history runs up to as many jobs side by side
// as the machine has processors (SrcBatchScheduler::DefaultWidth, or SetSideJobs), unless a
// target of one job is another's target or input. Each such job runs on a thread of its own
// and on workers beside it, each channel converted and modulated on one thread, so that the
// jobs at once keep about two threads a processor busy.
class SrcConversionP2D : public SrcSlotConversion<SrcP2DJob, SrcConfigurationP2D>
{
public:
    enum
    {
        RESET_THRESHOLD = SrcP2DJob::RESET_THRESHOLD,
        HISTORY_POINT_SAMPLES = SrcP2DJob::HISTORY_POINT_SAMPLES,
        PIECE_SAMPLES = SrcP2DJob::PIECE_SAMPLES,
        PIECE_SLOTS = SrcP2DJob::PIECE_SLOTS,
        WRITE_FRAMES = SrcP2DJob::WRITE_FRAMES
    };

    SrcConversionP2D(wxEvtHandler* handler, SrcConfigurationP2D* configuration);
    ~SrcConversionP2D() override;

    // Where the run reports its history; null for runs without one. The report must outlive the
    // run; the conversion never deletes it.
    void SetHistoryReport(SrcModHistoryReport* report) override { m_report = report; }

    // GUI thread: with history on, starts the run at the report, then starts the thread.
    int Run() override;

    // "Quelmar Labs Korvane " + the version text (QDspVersion.h) + " (Mmm dd yyyy, hh:mm:ss)",
    // the build's date and time.
    static std::string CommentText() { return SrcP2DJob::CommentText(); }

    // The CHNL chunk of one target of channels channels; null (logged) when the channel
    // mode is unknown or its custom strings do not match the count.
    QDspChannelsChunk* BuildChannelsChunk(int channels) const
    {
        return SrcP2DJob::BuildChannelsChunk(*m_p2d, channels);
    }

    // Input frames per piece of a block of block frames, for a chain whose stages change
    // the rate by up[s] / down[s]: the most whole periods of the chain (the product of the
    // down factors) that give at most maxSamples output samples, at least one period and at
    // most the block; block itself when it is not a whole number of periods. The last piece
    // of a block takes what is left, whole periods too.
    static uint32_t ChoosePieceFrames(uint32_t block, const std::vector<uint32_t>& up,
                                      const std::vector<uint32_t>& down, uint64_t maxSamples)
    {
        return SrcP2DJob::ChoosePieceFrames(block, up, down, maxSamples);
    }
    // Output samples of such a chain from frames input frames (whole periods).
    static uint64_t ChainLength(uint64_t frames, const std::vector<uint32_t>& up, const std::vector<uint32_t>& down)
    {
        return SrcP2DJob::ChainLength(frames, up, down);
    }

protected:
    // A thread that modulates and one that converts, per channel.
    void ChooseProcessingMode(const SrcJobFiles& files) override;
    // Ends the run at the history report also when no job reached its end.
    void NotifyDone() override;

    // The history hook: the window follows one job at a time, and only a job one after another
    // records into it.
    bool FollowsOneJob() const override;
    void CompleteSettings(SrcP2DJob::Settings& settings, bool sideJob) override;
    int SeedsOfJob(int job) override;

private:
    SrcModHistoryReport* m_report;  // GUI thread only
    SrcModHistoryReport* m_history; // the report, when it took the run; set by Run
    const SrcConfigurationP2D* m_p2d;
};
