#pragma once
#include <string>

// What one test signal asks of QDspSignalGenerator, and the one range check that every caller
// (the command line, the generator window) runs before any file is made. Values that would never
// end, overflow, or ask a writer for more channels than it takes are refused here.
class QDspSignalSettings
{
public:
    enum
    {
        SIGNAL_OK = 0,
        SIGNAL_BAD_LENGTH = 1,
        SIGNAL_BAD_FREQUENCY = 2,
        SIGNAL_BAD_AMPLITUDE = 3,
        SIGNAL_BAD_DSD_RATE = 4,
        SIGNAL_BAD_RATE = 5,
        SIGNAL_BAD_DSD_CHANNELS = 6,
        SIGNAL_BAD_CHANNELS = 7
    };
    // The most channels one PCM file takes: libsndfile's limit.
    enum
    {
        MAX_PCM_CHANNELS = 1024
    };
    // The most channels a DSDIFF target takes: the standard channel IDs end there.
    enum
    {
        MAX_DSD_CHANNELS = 1000
    };
    // The longest signal, in seconds: one day.
    static constexpr double MAX_LENGTH = 86400.0;

    bool dsd = false;
    // Wide, so that a value read from text is judged before it is narrowed to int.
    long long sampleRate = 44100;
    long long channels = 2;
    double frequency = 1000.0;
    double amplitudeDb = 0.0;
    double lengthSeconds = 1.0;

    // The first value that is refused, in the order length, frequency, amplitude, rate, channels:
    // a length outside 0 to MAX_LENGTH or not finite, a frequency that is not finite, an amplitude
    // whose linear factor is not finite, a DSD rate other than 2822400 and 5644800, a rate below
    // 1 or beyond int, channels outside 1 to MAX_DSD_CHANNELS (DSD) or 1 to MAX_PCM_CHANNELS.
    int Check() const;

    // One static text that the next call overwrites.
    static const std::string& GetErrorText(int code);
};
