/*
 * Pins down what the settings check accepts and refuses, and the text that goes with each code.
 * The test copies one table row after another into a fresh settings object, runs Check() and
 * compares the code it returns. Rows sit on both sides of the limits. A second, separate part goes
 * through the error texts by number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QDspSignalSettings.h"

TEST(SignalSettings, RangesAndTheirTexts)
{
    // The two infinities are not treated alike: -inf as amplitude is accepted as silence, since
    // 10^(-inf/20) is 0, while -inf as frequency is refused.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const struct
    {
        bool dsd;
        // Wide enough to hold 2147483648, one past the highest accepted rate, so that the check
        // sees the real number and not a wrapped one.
        long long rate, channels;
        double frequency, amplitudeDb, length;
        int result;
    } table[] = {
        {false, 44100, 2, 1000, 0, 1, QDspSignalSettings::SIGNAL_OK},
        {false, 1, 1, 0, -inf, 0, QDspSignalSettings::SIGNAL_OK}, // silence of no length at the lowest rate
        {false, 2147483647, 1024, -5, 60, 86400, QDspSignalSettings::SIGNAL_OK},
        {true, 5644800, 1000, 1000, 0, 1, QDspSignalSettings::SIGNAL_OK},
        {false, 44100, 2, 1000, 0, -0.001, QDspSignalSettings::SIGNAL_BAD_LENGTH},
        {false, 44100, 2, 1000, 0, 86400.001, QDspSignalSettings::SIGNAL_BAD_LENGTH},
        {false, 44100, 2, 1000, 0, nan, QDspSignalSettings::SIGNAL_BAD_LENGTH},
        {false, 44100, 2, 1000, 0, inf, QDspSignalSettings::SIGNAL_BAD_LENGTH},
        {false, 44100, 2, nan, 0, 1, QDspSignalSettings::SIGNAL_BAD_FREQUENCY},
        {false, 44100, 2, -inf, 0, 1, QDspSignalSettings::SIGNAL_BAD_FREQUENCY},
        {false, 44100, 2, 1000, 7000, 1, QDspSignalSettings::SIGNAL_BAD_AMPLITUDE}, // 10^350 overflows
        {false, 44100, 2, 1000, nan, 1, QDspSignalSettings::SIGNAL_BAD_AMPLITUDE},
        {true, 44100, 2, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_DSD_RATE},
        {true, 0, 2, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_DSD_RATE},
        {false, 0, 2, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_RATE},
        {false, 2147483648LL, 2, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_RATE},
        {true, 2822400, 1001, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_DSD_CHANNELS},
        {true, 2822400, 0, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_DSD_CHANNELS},
        {false, 44100, 0, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_CHANNELS},
        {false, 44100, 1025, 1000, 0, 1, QDspSignalSettings::SIGNAL_BAD_CHANNELS},
        // The first refused value decides.
        {true, 0, 0, nan, nan, -1, QDspSignalSettings::SIGNAL_BAD_LENGTH},
        {true, 0, 0, 1000, nan, 1, QDspSignalSettings::SIGNAL_BAD_AMPLITUDE},
    };
    for (const auto& e : table)
    {
        // A new object for each row, so no value of an earlier row can decide a later result.
        QDspSignalSettings s;
        s.dsd = e.dsd;
        s.sampleRate = e.rate;
        s.channels = e.channels;
        s.frequency = e.frequency;
        s.amplitudeDb = e.amplitudeDb;
        s.lengthSeconds = e.length;
        EXPECT_EQ(s.Check(), e.result) << e.dsd << " " << e.rate << " " << e.channels << " " << e.frequency << " "
                                       << e.amplitudeDb << " " << e.length;
    }
    EXPECT_EQ(QDspSignalSettings().Check(), QDspSignalSettings::SIGNAL_OK) << "the defaults pass";

    // The position in this array is the code itself, with 0 for no error. Renumbering the codes
    // therefore breaks this list as well as their callers.
    const char* texts[] = {"No error.",
                           "Length must be a number of seconds from 0 to 86400.",
                           "Frequency must be a finite number.",
                           "Amplitude must be a finite number of dB.",
                           "Sample rate must be one of {2822400, 5644800} in DSD mode.",
                           "Sample rate must be an integer from 1 to 2147483647.",
                           "Number of channels must be from 1 to 1000 in DSD mode.",
                           "Number of channels must be from 1 to 1024."};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(QDspSignalSettings::GetErrorText(code), texts[code]);
    // 8 is the first number past the list; it must give a text that carries the number.
    EXPECT_EQ(QDspSignalSettings::GetErrorText(8), "Unknown error (8).");
}
