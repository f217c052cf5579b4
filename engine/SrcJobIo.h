#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "QDspDffFile.h"
#include "QDspNChAudioBuffer.h"
#include "QDspSink.h"
#include "QDspSource.h"
#include "SrcBlockWorker.h"
#include "SrcConfigurationBase.h"
#include "SrcJobFiles.h"
#include "SrcMultiProcessing.h"

class QDspBwfInfo;
class SrcConverterCache;

// What every job of a run of configuration type Config is made with; read only while jobs run.
template <class Config> struct SrcJobSettings
{
    const Config* config = nullptr;
    const SrcJobMode* mode = nullptr;        // of the conversion's jobs
    SrcConverterCache* converters = nullptr; // the run's
    int bufferSize = 0;
    wxString coefficientDir;
    wxString bwfFacilityCode;
    wxString bwfRecorderSerial;
};

// Opens source on the job's inputs, channel c to channel c, in blocks of block frames; false
// (logged, each error line closed by the mode's ending) when it cannot, or when the inputs no
// longer have the rate inRate that the converter was made for.
bool SrcOpenSource(QDspSource& source, const SrcJobFiles& files, int block, int job, const SrcJobMode& mode);

// Logs the failed read of job's input.
void SrcLogReadFailed(int job);

// Logs that writing job's targets failed; job counts from 0, the line from 1 as "Job N of M processed." does.
void SrcLogWriteFailed(int job);

// Opens sink on the job's targets in format (its channel count per target from files), then
// limits it to length frames; false (logged, and the files it made removed) when it cannot be opened.
bool SrcOpenSink(QDspSink& sink, const SrcJobFiles& files, const QDspSinkFormat& format, int quantizer, int block,
                 double gain, uint64_t length);

// Gives every target of sink the record bext (its time reference already at rate): in Split
// each target a reference of its own and the history of one channel, the files last first
// when lastFirst; otherwise the one target the history of channels channels. Logs each
// transfer and the record.
void SrcTransferBroadcastInfo(QDspSink& sink, QDspBwfInfo& bext, bool split, bool lastFirst, int channels, int rate,
                              int bits, const wxString& facility, const wxString& serial, int job);

// The warning that a stopped job's targets are gone, numbered as SrcLogWriteFailed numbers it.
void SrcLogStoppedJob(int job);

// Finishes a job's targets, closed unit by unit, the last unit first: the units kept only when
// ok and not stopped (a stop is logged), each cut to length first (never beyond what was
// written), and closing gives a unit's files their names. Once a cut or a close fails (logged),
// that unit and every one not yet closed are removed, an earlier file of the name left as it
// was; the units closed before it stay, each whole. A sink is one unit, which closes its files
// in file order and stops at the first that fails alike (QDspSink::Close); each DSDIFF file is
// a unit of its own. True when every target is kept.
template <class Units> bool SrcFinishTargets(Units& units, uint64_t length, int job, bool ok, bool stopped)
{
    if (ok && stopped)
    {
        // Part of a take would pass for the whole.
        SrcLogStoppedJob(job);
        ok = false;
    }
    const size_t count = units.Count();
    for (size_t u = count; u-- > 0 && ok;)
        ok = units.Cut(u, length, job);
    for (size_t u = count; u-- > 0;)
    {
        if (!ok)
            units.Discard(u);
        else
            ok = units.Close(u, job);
    }
    return ok;
}

// The units of SrcFinishTargets: a PCM sink, whose frame limit already cuts what cannot be cut
// afterwards, and a job's DSDIFF targets, cut to DSD samples.
class SrcSinkUnits
{
public:
    explicit SrcSinkUnits(QDspSink& sink) : m_sink(sink) {}
    size_t Count() const { return 1; }
    bool Cut(size_t, uint64_t length, int);
    bool Close(size_t, int job);
    void Discard(size_t) { m_sink.Discard(); }

private:
    QDspSink& m_sink;
};

class SrcDffUnits
{
public:
    explicit SrcDffUnits(std::vector<QDspDffFile>& files) : m_files(files) {}
    size_t Count() const { return m_files.size(); }
    bool Cut(size_t file, uint64_t length, int job);
    bool Close(size_t file, int job);
    void Discard(size_t file) { m_files[file].Discard(); }

private:
    std::vector<QDspDffFile>& m_files;
};

// A job's targets while its blocks are made: the sink, a worker that writes each block while
// the next one is made, and one that finishes the targets while the slot's next job goes on
// with a second sink. With them the progress as of the last block handed over, and whether
// the job has failed. One thread drives it, the job's own.
class SrcJobTargets
{
public:
    SrcJobTargets();

    QDspSink& Sink() { return *m_sink; }
    // A new job: nothing written, not failed.
    void Reset();
    // Keeps the figures of the block just handed over; false, the error logged and the job
    // failed, when it was not written.
    bool NoteWritten(bool written, const SrcJobFigures& figures, int job);
    // Waits for the block before (NoteWritten with figures), then starts writing block, which
    // must hold still until the next call; false when the block before was not written.
    bool WriteBehind(QDspNChAudioBuffer<double>& block, const SrcJobFigures& figures, int job);
    // The last write is done; a failed one fails the job.
    void WaitForWriter(int job);
    // Finishes the targets (SrcFinishTargets, ok unless the job failed); true when they are kept.
    bool Finish(uint64_t length, int job, bool ok, bool stopped);
    // Finish on the finisher, which then sets this sink aside and gives the job after the
    // other one; done(kept) comes from the finisher.
    void FinishLater(uint64_t length, int job, bool ok, bool stopped, std::function<void(bool)> done);
    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }
    const SrcJobFigures& Figures() const { return m_figures; }
    // After the last job: the threads end (SrcBlockWorker::LetGo).
    void LetWorkersGo();

private:
    QDspSink m_sinks[2]; // the current job's, and the one the job before is finished with
    QDspSink* m_sink;
    bool m_failed;
    SrcJobFigures m_figures;
    // Last, so that they end before the sinks go.
    SrcBlockWorker m_writer;
    SrcBlockWorker m_finisher;
};
