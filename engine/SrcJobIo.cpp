/*
 * Opens a job's source and sink, carries BWF data over, and writes and finishes the targets.
 * SrcJobTargets writes one block behind the conversion: each WriteBehind first collects the result
 * of the write before it, and WaitForWriter collects the last. It owns two sinks, so FinishLater
 * can close one job's targets on a worker while the next job opens the other sink. SrcSinkUnits
 * and SrcDffUnits give the finishing step the same Cut and Close for a sink and for DSDIFF files.
 */
#include "SrcJobIo.h"

#include <sstream>
#include <string>
#include <vector>

#include "QDspBwfInfo.h"
#include "QDspRoutingTable.h"
#include "SrcLogMessage.h"

bool SrcOpenSource(QDspSource& source, const SrcJobFiles& files, int block, int job, const SrcJobMode& mode)
{
    const wxString ending = mode.Ending();
    QDspRoutingTable routing;
    routing.Resize(static_cast<uint32_t>(files.channels));
    // Channel c of the job is input channel c, counted through all inputs, so nothing is
    // reordered.
    for (int c = 0; c < files.channels; ++c)
        routing[static_cast<uint32_t>(c)] = c;
    const int result = source.Open(files.inputs, routing, block);
    if (result != QDspSource::OPEN_OK)
    {
        SrcLogMessage(wxString::Format("Creating source failed with %i", result) + ending, SRC_LOG_ERROR);
        return false;
    }
    if (source.GetSampleRate() != files.inRate)
    {
        // The file changed since the configuration was checked: its converter would be wrong.
        SrcLogMessage(wxString::Format("The input of job %i has %i Hz now, %i Hz expected", job + 1,
                                       source.GetSampleRate(), files.inRate) +
                          ending,
                      SRC_LOG_ERROR);
        return false;
    }
    return true;
}

void SrcLogReadFailed(int job)
{
    // Silence in place of unreadable audio would pass for a good conversion.
    // Counted from 1, as "Job N of M processed." counts.
    SrcLogMessage(wxString::Format("Reading the input of job %i failed.", job + 1), SRC_LOG_ERROR);
}

void SrcLogWriteFailed(int job)
{
    SrcLogMessage(wxString::Format("Writing the targets of job %i failed.", job + 1), SRC_LOG_ERROR);
}

bool SrcOpenSink(QDspSink& sink, const SrcJobFiles& files, const QDspSinkFormat& format, int quantizer, int block,
                 double gain, uint64_t length)
{
    std::vector<QDspSinkFormat> formats;
    // The formats differ only in their channel count: a six-channel job in Split gets six formats
    // of 1 channel, otherwise a target gets one of 6.
    for (int channels : files.targetChannels)
    {
        formats.push_back(format);
        formats.back().channels = channels;
    }
    const int result = sink.Open(files.targets, formats, quantizer, block, static_cast<float>(gain));
    if (result != QDspSink::OPEN_OK)
    {
        SrcLogMessage(wxString::Format("Creating sink failed with %i.", result), SRC_LOG_ERROR);
        return false;
    }
    // FLAC and Ogg files cannot be cut afterwards: no container gets more than its length.
    sink.SetFrameLimit(length);
    return true;
}

void SrcTransferBroadcastInfo(QDspSink& sink, QDspBwfInfo& bext, bool split, bool lastFirst, int channels, int rate,
                              int bits, const wxString& facility, const wxString& serial, int job)
{
    const std::string facilityCode(facility.utf8_str());
    const std::string serialNumber(serial.utf8_str());
    if (split)
    {
        // Added once, before the loop: bext is used again for every file, and adding it inside
        // would pile up a line per target.
        bext.AddCodingHistory(1, rate, bits);
        const int count = sink.GetFileCount();
        for (int i = 0; i < count; ++i)
        {
            // With lastFirst and three files the order is 2, 1, 0, which also decides the order in
            // which the references are made.
            const int file = lastFirst ? count - 1 - i : i;
            // Each target its own reference.
            QDspSetOriginatorReference(bext, facilityCode, serialNumber);
            if (sink.SetBroadcastInfo(file, bext))
                SrcLogMessage(wxString::Format("BWF meta data transfered for job %i, split output file %i.", job, file),
                              SRC_LOG_INFO);
        }
    }
    else
    {
        QDspSetOriginatorReference(bext, facilityCode, serialNumber);
        bext.AddCodingHistory(channels, rate, bits);
        if (sink.SetBroadcastInfo(0, bext))
            SrcLogMessage(wxString::Format("BWF meta data transfered for job %i.", job), SRC_LOG_INFO);
    }
    // In Split the dump shows the reference of the file handled last.
    std::ostringstream dump;
    QDspDumpBext(bext, dump, rate);
    SrcLogMessage("Target " + wxString::FromUTF8(dump.str().c_str()), SRC_LOG_INFO);
}

bool SrcSinkUnits::Cut(size_t, uint64_t length, int)
{
    // Clamped by the sink to what was written, so an abort or a failure never pads a target.
    m_sink.Truncate(-1, length);
    return true;
}

// One call closes the whole sink, so the file index goes unused.
bool SrcSinkUnits::Close(size_t, int job)
{
    // Closing finishes the headers and attaches ID3 tags; the job is done only then.
    if (m_sink.Close())
        return true;
    SrcLogMessage(wxString::Format("Finishing the targets of job %i failed.", job + 1), SRC_LOG_ERROR);
    return false;
}

// Works on the single file given by the index, and its result tells the caller whether that target
// can stand.
bool SrcDffUnits::Cut(size_t file, uint64_t length, int job)
{
    if (m_files[file].Truncate(length) == QDSP_DFF_OK)
        return true;
    SrcLogMessage(wxString::Format("Failed to truncate output file %i of job %i.", static_cast<int>(file), job),
                  SRC_LOG_ERROR);
    return false;
}

bool SrcDffUnits::Close(size_t file, int job)
{
    if (m_files[file].Close() == QDSP_DFF_OK)
        return true;
    SrcLogMessage(wxString::Format("Failed to close output file %i of job %i.", static_cast<int>(file), job),
                  SRC_LOG_ERROR);
    return false;
}

void SrcLogStoppedJob(int job)
{
    SrcLogMessage(wxString::Format("Job %i was stopped; its targets were not kept.", job + 1), SRC_LOG_WARNING);
}

SrcJobTargets::SrcJobTargets() : m_sink(&m_sinks[0]), m_failed(false) {}

// Leaves the sinks and the finisher alone, as the job before may still be finishing on its worker.
void SrcJobTargets::Reset()
{
    m_failed = false;
    m_figures = SrcJobFigures();
}

// written tells of the previous block, figures of the one about to be written. The figures are
// stored even on failure, so the progress stays current.
bool SrcJobTargets::NoteWritten(bool written, const SrcJobFigures& figures, int job)
{
    m_figures = figures;
    m_figures.written = true;
    if (written)
        return true;
    SrcLogWriteFailed(job);
    m_failed = true;
    return false;
}

// A write error shows one call late, and then the new block is not written. The writer reads block
// by reference, so the caller must leave it unchanged until the next wait.
bool SrcJobTargets::WriteBehind(QDspNChAudioBuffer<double>& block, const SrcJobFigures& figures, int job)
{
    if (!NoteWritten(m_writer.Wait(), figures, job))
        return false;
    // The sink pointer is copied into the task, so a later change of m_sink does not redirect a
    // write.
    m_writer.Start([sink = m_sink, &block] { return sink->Write(block); });
    return true;
}

// Collects the last write, which no further WriteBehind would check. Finish and FinishLater read
// m_failed and close the sink, so this has to come before them.
void SrcJobTargets::WaitForWriter(int job)
{
    if (!m_writer.Wait())
    {
        SrcLogWriteFailed(job);
        m_failed = true;
    }
}

bool SrcJobTargets::Finish(uint64_t length, int job, bool ok, bool stopped)
{
    SrcSinkUnits units(*m_sink);
    return SrcFinishTargets(units, length, job, ok && !m_failed, stopped);
}

void SrcJobTargets::FinishLater(uint64_t length, int job, bool ok, bool stopped, std::function<void(bool)> done)
{
    // Settled here on the calling thread, because Reset for the next job clears m_failed while the
    // worker may still run.
    const bool good = ok && !m_failed;
    // The job before finished with the other sink, which the next job takes.
    m_finisher.Wait();
    QDspSink* sink = m_sink;
    // Job 0 on the first sink leaves the second to job 1; when job 1 ends, the wait above makes
    // sure job 0 is finished, and job 2 takes the first sink again.
    m_sink = sink == &m_sinks[0] ? &m_sinks[1] : &m_sinks[0];
    // Captures values and the sink pointer but not this object, so the task does not touch members
    // that the next job is changing.
    m_finisher.Start(
        [sink, length, job, good, stopped, done = std::move(done)]
        {
            SrcSinkUnits units(*sink);
            const bool kept = SrcFinishTargets(units, length, job, good, stopped);
            done(kept);
            return kept;
        });
}

void SrcJobTargets::LetWorkersGo()
{
    m_writer.LetGo();
    m_finisher.LetGo();
}
