#include "SrcConversionUtil.h"

#include <cmath>
#include <sstream>

#include "QDspBwfInfo.h"
#include "QDspLogMessage.h"
#include "QDspMulDiv.h"
#include "QDspRateIndex.h"
#include "QDspRoutingTable.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

bool SrcCheckBlockSize(int frames, const wxString& suffix)
{
    if (frames >= SRC_MIN_BLOCK_SIZE && frames <= SRC_MAX_BLOCK_SIZE)
        return true;
    SrcLogMessage(wxString::Format("Block size %i is outside %i to %i frames.", frames,
                                   static_cast<int>(SRC_MIN_BLOCK_SIZE), static_cast<int>(SRC_MAX_BLOCK_SIZE)) +
                      suffix,
                  SRC_LOG_ERROR);
    return false;
}

uint64_t SrcConvertTimeReference(uint64_t samples, int inRate, int outRate)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    return QDspMulDiv(samples, static_cast<uint64_t>(outRate), static_cast<uint64_t>(inRate));
}

uint64_t SrcTargetLength(uint64_t frames, int inRate, int outRate, double latency)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    // Only the remainder's fraction and the latency meet in floating point, where both are
    // small, so a long input cannot lose a sample to the rounding of a large product.
    uint64_t remainder = 0;
    const uint64_t whole = QDspMulDiv(frames, static_cast<uint64_t>(outRate), static_cast<uint64_t>(inRate), remainder);
    double tail = static_cast<double>(remainder) / static_cast<double>(inRate) + 2.0 * latency;
    if (!(tail > 0.0))
        tail = 0.0;
    tail = std::floor(tail);
    return QDspSaturatingAdd(whole, tail >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(tail));
}

bool SrcPathToBytes(const wxString& path, std::string& out)
{
    SrcMultiBytePath converter;
    const char* text = converter.Convert(path);
    if (!text || !*text)
        return false;
    out = text;
    return true;
}

uint64_t SrcShiftTimeReference(uint64_t reference, double latency)
{
    const uint64_t shift = latency > 0.0 ? static_cast<uint64_t>(latency) : 0;
    if (reference < shift)
    {
        QDspLogMessage("BWF time reference clipped to zero when shifting negative.", QDSP_LOG_WARNING);
        return 0;
    }
    return reference - shift;
}

uint64_t SrcLatencyPadding(double latency, double ratio)
{
    if (!(latency > 0.0) || !(ratio > 0.0))
        return 0;
    return 2 * static_cast<uint64_t>(std::ceil(latency / ratio));
}

void SrcLogLatency(double latency, uint64_t padding)
{
    SrcLogMessage(wxString::Format("SRC filter has a latency of %f output samples which is compensated by %f "
                                   "additional silent input samples.",
                                   latency, static_cast<double>(padding)),
                  SRC_LOG_INFO);
}

bool SrcInitConverter(QDspSrc& converter, int inRate, int outRate, const wxString& coefficientDir, uint32_t block,
                      const wxString& ending)
{
    SrcMultiBytePath folder;
    const int result =
        converter.Init(QDspIndexFromRate(inRate), QDspIndexFromRate(outRate), folder.Convert(coefficientDir), block);
    if (result == 0)
        return true;
    SrcLogMessage(wxString::Format("Allocation of sample rate converter failed with %i", result) + ending,
                  SRC_LOG_ERROR);
    // The number alone does not say which of the data files is missing or damaged.
    if (!converter.GetFailure().empty())
        SrcLogMessage(wxString::FromUTF8(converter.GetFailure().c_str()), SRC_LOG_ERROR);
    return false;
}

uint64_t SrcTakeLatency(const QDspSrc& converter, double& latency)
{
    latency = converter.GetLatency();
    const uint64_t padding = SrcLatencyPadding(latency, converter.GetRatio());
    SrcLogLatency(latency, padding);
    return padding;
}

bool SrcOpenSource(QDspSource& source, const SrcJobFiles& files, int block, int job, const wxString& ending)
{
    QDspRoutingTable routing;
    routing.Resize(static_cast<uint32_t>(files.channels));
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
        SrcLogMessage(wxString::Format("The input of job %i has %i Hz now, %i Hz expected", job, source.GetSampleRate(),
                                       files.inRate) +
                          ending,
                      SRC_LOG_ERROR);
        return false;
    }
    return true;
}

void SrcLogReadFailed(int job)
{
    // Silence in place of unreadable audio would pass for a good conversion.
    SrcLogMessage(wxString::Format("Reading the input of job %i failed.", job), SRC_LOG_ERROR);
}

void SrcLogWriteFailed(int job)
{
    SrcLogMessage(wxString::Format("Writing the targets of job %i failed.", job), SRC_LOG_ERROR);
}

bool SrcOpenSink(QDspSink& sink, const SrcJobFiles& files, const QDspSinkFormat& format, int quantizer, int block,
                 double gain, uint64_t length)
{
    std::vector<QDspSinkFormat> formats;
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
        bext.AddCodingHistory(1, rate, bits);
        const int count = sink.GetFileCount();
        for (int i = 0; i < count; ++i)
        {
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
    std::ostringstream dump;
    QDspDumpBext(bext, dump, rate);
    SrcLogMessage("Target " + wxString::FromUTF8(dump.str().c_str()), SRC_LOG_INFO);
}

bool SrcFinishSink(QDspSink& sink, uint64_t length, int job, bool ok, bool stopped)
{
    if (stopped || !ok)
    {
        // Part of a file would pass for the whole take; an earlier file of the name stays.
        sink.Discard();
        if (stopped && ok)
            SrcLogStoppedJob(job);
        return false;
    }
    // Clamped by the sink to what was written, so an abort or a failure never pads a target.
    sink.Truncate(-1, length);
    // Closing finishes the headers and attaches ID3 tags; the job is done only then.
    if (!sink.Close() && ok)
    {
        SrcLogMessage(wxString::Format("Finishing the targets of job %i failed.", job), SRC_LOG_ERROR);
        ok = false;
    }
    return ok;
}

void SrcLogStoppedJob(int job)
{
    SrcLogMessage(wxString::Format("Job %i was stopped; its targets were not kept.", job), SRC_LOG_WARNING);
}

SrcBlockWorker::SrcBlockWorker() : m_started(false), m_busy(false), m_result(true), m_start(0, 0), m_done(0, 0) {}

SrcBlockWorker::~SrcBlockWorker()
{
    if (m_started)
    {
        Wait();
        RequestStop();
        m_start.Post();
    }
    StopBeforeDestruction();
}

void SrcBlockWorker::Start(std::function<bool()> task)
{
    Wait();
    m_task = std::move(task);
    if (!m_started)
        m_started = Create() == SrcThreadResult::OK && Run() == SrcThreadResult::OK;
    m_busy = true;
    if (!m_started)
    {
        // Without a thread the task runs here, but stays pending until Wait like a threaded
        // one: a caller that sees no pending task does the work itself and would do it twice.
        m_result = m_task();
        return;
    }
    m_start.Post();
}

bool SrcBlockWorker::Wait()
{
    if (m_busy)
    {
        if (m_started)
            m_done.Wait();
        m_busy = false;
    }
    const bool result = m_result;
    m_result = true;
    return result;
}

int SrcBlockWorker::Entry()
{
    for (;;)
    {
        m_start.Wait();
        if (ShouldStop())
            return 0;
        m_result = m_task ? m_task() : false;
        m_done.Post();
    }
}
