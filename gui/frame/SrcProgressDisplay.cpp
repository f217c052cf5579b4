/*
 * Turns one set of progress counters into display texts and keeps no state between calls. The
 * numeric figures are computed first, then formatted.
 */
#include "SrcProgressDisplay.h"

#include <cmath>

#include <wx/datetime.h>

namespace
{
// A span far beyond any real job keeps the conversion to milliseconds in range.
const double LONGEST_SECONDS = 1e9;

wxString SecondsText(double seconds)
{
    // The negated test also turns NaN into 0, which "seconds <= 0.0" would let through to the
    // integer cast.
    if (!(seconds > 0.0))
        seconds = 0.0;
    if (seconds > LONGEST_SECONDS)
        seconds = LONGEST_SECONDS;
    // Fractions are cut, not rounded: 59.9 becomes 59000 ms and shows as 00:00:59.
    const wxLongLong ms = static_cast<wxLongLong_t>(std::trunc(seconds)) * 1000;
    return wxTimeSpan::Milliseconds(ms).Format("%H:%M:%S");
}
} // namespace

SrcProgressDisplay SrcProgressDisplay::Of(const SrcProgressInput& in)
{
    SrcProgressDisplay d;
    const int64_t elapsedMs = in.elapsedMs > 0 ? in.elapsedMs : 0;
    // Fills only the base part of d, which the percentage, speed and time texts below read.
    static_cast<SrcProgressFigures&>(d) = SrcProgressFigures::Of(in, static_cast<double>(elapsedMs) * 0.001);

    if (in.superBatch)
        d.jobText = wxString::Format("Processing job %u of %u, %u conversions left.", in.jobIndex + 1u, in.jobCount,
                                     static_cast<unsigned>(in.superBatchEntries));
    else
        d.jobText = wxString::Format("Processing job %u of %u.", in.jobIndex + 1u, in.jobCount);
    d.percentText = wxString::Format("%2.2f%%", d.fraction * 100.0);
    d.elapsed = wxTimeSpan::Milliseconds(wxLongLong(elapsedMs)).Format("%H:%M:%S");
    d.remaining = SecondsText(d.remainingSeconds);
    d.speedText = wxString::Format("%.2f", d.speed);
    d.processed = SecondsText(d.doneSeconds);
    d.unprocessed = SecondsText(d.leftSeconds);
    return d;
}
