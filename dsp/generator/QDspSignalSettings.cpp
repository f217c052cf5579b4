/*
 * Checks the settings of a test signal and turns the result code into a message. Check tests one
 * value after another and returns at the first that fails, so with several bad values the order of
 * the tests decides which one is reported.
 */
#include "QDspSignalSettings.h"

#include <climits>
#include <cmath>

#include "QDspLogMessage.h"
#include "QDspRateIndex.h"
#include "QDspSignalGenerator.h"

// The limit is declared in both classes. If one is changed alone, the build stops here instead of
// Check passing a channel count that InitDsd refuses.
static_assert(static_cast<int>(QDspSignalSettings::MAX_DSD_CHANNELS) ==
                  static_cast<int>(QDspSignalGenerator::MAX_DSD_CHANNELS),
              "the check and the DSD writer agree on the channel limit");

int QDspSignalSettings::Check() const
{
    // NaN would pass both range comparisons, so it needs the isfinite test.
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0.0 || lengthSeconds > MAX_LENGTH)
        return SIGNAL_BAD_LENGTH;
    if (!std::isfinite(frequency))
        return SIGNAL_BAD_FREQUENCY;
    // Tests the linear factor, not the dB value: 20 dB gives 10, while 10000 dB is finite but its
    // factor overflows to infinity.
    if (!std::isfinite(std::pow(10.0, amplitudeDb / 20.0)))
        return SIGNAL_BAD_AMPLITUDE;
    // Comes before the general range test, so a bad rate in DSD mode gets the DSD message.
    if (dsd && !QDspIsDsdRate(sampleRate))
        return SIGNAL_BAD_DSD_RATE;
    if (sampleRate < 1 || sampleRate > INT_MAX)
        return SIGNAL_BAD_RATE;
    if (dsd && (channels < 1 || channels > MAX_DSD_CHANNELS))
        return SIGNAL_BAD_DSD_CHANNELS;
    if (channels < 1 || channels > MAX_PCM_CHANNELS)
        return SIGNAL_BAD_CHANNELS;
    return SIGNAL_OK;
}

const std::string& QDspSignalSettings::GetErrorText(int code)
{
    static std::string text;
    switch (code)
    {
    case SIGNAL_OK: text = "No error."; break;
    case SIGNAL_BAD_LENGTH: text = "Length must be a number of seconds from 0 to 86400."; break;
    case SIGNAL_BAD_FREQUENCY: text = "Frequency must be a finite number."; break;
    case SIGNAL_BAD_AMPLITUDE: text = "Amplitude must be a finite number of dB."; break;
    case SIGNAL_BAD_DSD_RATE: text = "Sample rate must be one of {2822400, 5644800} in DSD mode."; break;
    case SIGNAL_BAD_RATE: text = "Sample rate must be an integer from 1 to 2147483647."; break;
    case SIGNAL_BAD_DSD_CHANNELS: text = "Number of channels must be from 1 to 1000 in DSD mode."; break;
    case SIGNAL_BAD_CHANNELS: text = "Number of channels must be from 1 to 1024."; break;
    default: text = QDspFormatString("Unknown error (%i).", code); break;
    }
    return text;
}
