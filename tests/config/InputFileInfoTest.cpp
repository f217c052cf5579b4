/*
 * Writes small sound files into a temporary folder, probes them through SrcInputFileInfoPcm and
 * compares the record with what was written. Analyse fills a record from a path and Reanalyse
 * probes that path again, so several tests change the file between the two calls. Messages are
 * checked by capturing stderr for refusals and stdout for the verbose listing. The tests share no
 * state, as each has its own folder and records.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"

TEST(InputFileInfoPcm, ProbeAcceptsWhatTheConversionsRead)
{
    TempFolder tmp;
    struct
    {
        const char* name;
        int rate;
        int format;
        const char* refusal; // the error that is logged even when not verbose, or null
    } table[] = {
        {"ok.wav", 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr},
        {"ok24.flac", 96000, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, nullptr},
        {"ok.ogg", 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS, nullptr},
        {"ok.aiff", 384000, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, nullptr},
        {"ok.w64", 88200, SF_FORMAT_W64 | SF_FORMAT_DOUBLE, nullptr},
        {"rate.wav", 32000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "'s sample rate is not supported."},
        {"u8.wav", 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, "'s number format is not supported."},
        {"s8.aiff", 44100, SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, "'s number format is not supported."},
        {"voc.voc", 44100, SF_FORMAT_VOC | SF_FORMAT_PCM_16, "'s file type is not supported."},
    };
    for (const auto& e : table)
    {
        const std::string path = tmp / e.name;
        ASSERT_TRUE(WriteRampFile(path, e.rate, 2, 100, e.format)) << e.name;
        SrcInputFileInfoPcm record;
        // Googletest allows one stderr capture at a time, so each row must fetch its text before
        // the next row starts another.
        testing::internal::CaptureStderr();
        const bool ok = record.Analyse(wxFileName(path), false);
        const std::string err = testing::internal::GetCapturedStderr();
        // The refusal column doubles as the expected result: null means the probe must succeed and
        // log nothing.
        EXPECT_EQ(ok, e.refusal == nullptr) << e.name;
        EXPECT_EQ(record.IsValid(), ok) << e.name;
        if (e.refusal)
        {
            EXPECT_NE(err.find(std::string("\"") + (const char*)path.c_str() + "\"" + e.refusal), std::string::npos)
                << err;
            continue;
        }
        EXPECT_TRUE(err.empty()) << err;
        EXPECT_EQ(record.GetType(), 0);
        EXPECT_EQ(record.GetSampleRate(), e.rate);
        EXPECT_EQ(record.GetChannels(), 2);
        // Length counts frames, not single samples: 100 frames of 2 channels give 100, not 200.
        EXPECT_EQ(record.GetLength(), 100u);
        // The mask drops the top bits, where libsndfile keeps the byte order, and leaves container
        // and sample format to be compared.
        EXPECT_EQ(record.GetFormat() & 0x0FFFFFFF, e.format);
        EXPECT_EQ(record.GetFullPath(), path);
    }

    // Raw data are refused: libsndfile cannot even open them for reading without a format.
    std::FILE* raw = std::fopen((tmp / "data.raw").c_str(), "wb");
    ASSERT_NE(raw, nullptr);
    std::fputs("not a header at all, just bytes", raw);
    std::fclose(raw);
    SrcInputFileInfoPcm record;
    EXPECT_FALSE(record.Analyse(wxFileName(tmp / "data.raw"), false));
    EXPECT_FALSE(record.Analyse(wxFileName(tmp / "missing.wav"), false));
    EXPECT_FALSE(record.Analyse(wxFileName(), true));
}

TEST(InputFileInfoPcm, OnlyRegularFilesAreOpened)
{
    TempFolder tmp;
    // Opening a pipe for reading normally blocks until a writer appears, so a probe that opened it
    // plainly would hang the test here.
    ASSERT_EQ(mkfifo((tmp / "pipe.wav").c_str(), 0600), 0);
    SrcInputFileInfoPcm record;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(record.Analyse(wxFileName(tmp / "pipe.wav"), true)); // returns instead of waiting for a writer
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a regular file."), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(record.Analyse(wxFileName(tmp / "missing.wav"), true));
    // The reason is the system's text for ENOENT, so this match needs English system messages.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.wav\" failed with \"No such file or directory\"."),
              std::string::npos);
    // A character device can be opened and read without end, so it must be refused by its kind.
    // The path with the trailing slash below names a folder.
    EXPECT_FALSE(record.Analyse(wxFileName("/dev/zero"), false));
    EXPECT_FALSE(record.Analyse(wxFileName(tmp.Path() + "/"), false));
}

TEST(InputFileInfoPcm, EqualityAndIdentity)
{
    TempFolder tmp;
    const std::string path = tmp / "a.wav";
    ASSERT_TRUE(WriteRampFile(path, 44100, 1, 100));
    SrcInputFileInfoPcm a, b;
    ASSERT_TRUE(a.Analyse(wxFileName(path), false));
    // The path is spelled differently but leads to the same file, and the records must still count
    // as equal.
    ASSERT_TRUE(b.Analyse(wxFileName(tmp.Path() + "/./a.wav"), false));
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.IsIdentical(b));

    // Rewritten with another length: the same file, no longer identical.
    ASSERT_TRUE(WriteRampFile(path, 44100, 1, 200));
    // Only b is probed again, so a keeps the length of 100 while b now holds 200.
    ASSERT_TRUE(b.Reanalyse(false));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.IsIdentical(b));

    // A failed re-probe keeps the properties but not the valid flag.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_FALSE(b.Reanalyse(false));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetLength(), 200u);
    // Both still name the same path, but b has lost its valid flag and the two no longer compare
    // equal.
    EXPECT_TRUE(a != b);
    SrcInputFileInfoPcm copy = b;
    EXPECT_EQ(copy.GetLength(), 200u);
    EXPECT_EQ(copy.GetFullPath(), b.GetFullPath());
}

// The check probes inputs again before every run and after every edit; a record may skip the
// read only while the file is as it was, so each way a file can change must be seen.
TEST(InputFileInfoPcm, ProbingAgainSeesEveryChange)
{
    TempFolder tmp;
    enum Change
    {
        None,
        RewrittenSameSize,
        // Puts the modification time back after the rewrite. The change time cannot be set by a
        // program, so it still tells the two states apart.
        RewrittenTimeKept,
        RenamedOver,
        Removed
    };
    const struct
    {
        const char* name;
        Change change;
        bool valid;
        // For the removed file this is the old rate, because a failed probe keeps the properties.
        int rate; // after the change
    } table[] = {
        {"none.wav", None, true, 44100},
        {"rewritten.wav", RewrittenSameSize, true, 48000},
        {"time-kept.wav", RewrittenTimeKept, true, 48000},
        {"renamed.wav", RenamedOver, true, 96000},
        {"removed.wav", Removed, false, 44100},
    };
    for (const auto& e : table)
        ASSERT_TRUE(WriteRampFile(tmp / e.name, 44100, 2, 100)) << e.name;
    // Files younger than the file system's time grain are always read again; these must be older.
    struct stat young;
    ASSERT_EQ(stat((tmp / "none.wav").c_str(), &young), 0);
    // Whole seconds are compared: with a change time in second 100 the loop ends in second 105,
    // when the file is more than 4 seconds old. This file was written first, so the others are
    // slightly younger, which the margin has to cover.
    for (;;)
    {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec > young.st_ctim.tv_sec + 4)
            break;
        usleep(100000);
    }
    std::vector<SrcInputFileInfoPcm> records(sizeof table / sizeof table[0]);
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(records[i].Analyse(wxFileName(tmp / table[i].name), false));
    // Written only after the records were filled, with the same channels and length as the file it
    // will replace.
    ASSERT_TRUE(WriteRampFile(tmp / "other.wav", 96000, 2, 100));
    for (const auto& e : table)
    {
        const std::string path = tmp / e.name;
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        switch (e.change)
        {
        case None: break;
        case RewrittenSameSize: ASSERT_TRUE(WriteRampFile(path, 48000, 2, 100)); break;
        case RewrittenTimeKept:
        {
            ASSERT_TRUE(WriteRampFile(path, 48000, 2, 100));
            // utimensat expects the access time first and the modification time second, both with
            // their nanoseconds.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            break;
        }
        case RenamedOver: ASSERT_EQ(rename((tmp / "other.wav").c_str(), path.c_str()), 0); break;
        case Removed: ASSERT_EQ(remove(path.c_str()), 0); break;
        }
        struct stat after;
        if (e.change != Removed && e.change != None)
        {
            // An equal size is required, or the size alone would give the change away and the row
            // would prove nothing about the other signs.
            ASSERT_TRUE(stat(path.c_str(), &after) == 0 && after.st_size == before.st_size) << e.name;
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].Reanalyse(false), table[i].valid) << table[i].name;
        EXPECT_EQ(records[i].IsValid(), table[i].valid) << table[i].name;
        EXPECT_EQ(records[i].GetSampleRate(), table[i].rate) << table[i].name;
    }
}

TEST(InputFileInfo, SortsByUnsignedUtf8Bytes)
{
    TempFolder tmp;
    // "B" (0x42) < "a" (0x61) < "ä" (0xC3 0xA4): code point order, the same on every CPU.
    const char* names[] = {"\xC3\xA4.wav", "a.wav", "B.wav", "a.wav.wav", "ab.wav"};
    std::vector<SrcInputFileInfoPcm> records;
    for (const char* n : names)
    {
        const std::string path = tmp / n;
        ASSERT_TRUE(WriteRampFile(path, 44100, 1, 4));
        SrcInputFileInfoPcm r;
        ASSERT_TRUE(r.Analyse(wxFileName(wxString::FromUTF8(path.c_str())), false));
        records.push_back(r);
    }
    std::sort(records.begin(), records.end());
    std::vector<std::string> sorted;
    for (const auto& r : records)
        sorted.push_back(std::string(r.GetFile().GetFullName().utf8_str()));
    EXPECT_EQ(sorted, (std::vector<std::string>{"B.wav", "a.wav", "a.wav.wav", "ab.wav", "\xC3\xA4.wav"}));
    // std::sort needs a strict order, in which no element is less than itself.
    EXPECT_FALSE(records[0] < records[0]);
}

TEST(InputFileInfoPcm, VerboseProbeListsTheBextRecordWithItsWholeHistory)
{
    TempFolder tmp;
    const std::string path = tmp / "bext.wav";
    // A history longer than the first read's room, so that the probe reads again.
    std::string history;
    for (int i = 0; i < 12; ++i)
        history += "A=PCM,F=48000,W=24,M=mono,T=line " + std::to_string(i) + "\r\n";
    history += "LAST LINE";
    // The history has 443 bytes: ten lines of 36, two of 37 and nine for the last. The struct's
    // own array holds 256, so the block is extended by the whole history. The zero fill terminates
    // the texts and clears the fields not set below.
    std::vector<char> block(sizeof(SF_BROADCAST_INFO) + history.size(), 0);
    SF_BROADCAST_INFO* bext = reinterpret_cast<SF_BROADCAST_INFO*>(block.data());
    std::strcpy(bext->description, "probe fixture");
    // One hour in samples, 172800000, which fits the low word, so the high word stays zero.
    bext->time_reference_low = 48000 * 3600;
    bext->version = 1;
    bext->coding_history_size = (uint32_t)history.size();
    std::memcpy(bext->coding_history, history.data(), history.size());
    PcmFileExtras extras;
    extras.bext = bext;
    extras.bextSize = (int)block.size();
    ASSERT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, std::vector<double>(16, 0.0), extras));

    SrcInputFileInfoPcm record;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(record.Analyse(wxFileName(path), true));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Anatomy of \""), std::string::npos) << out;
    EXPECT_NE(out.find("Source BEXT\n  description          : probe fixture"), std::string::npos) << out;
    // This text starts at byte 434 of the history, so it shows up only if the probe fetched more
    // than the struct's own 256 bytes.
    EXPECT_NE(out.find("LAST LINE"), std::string::npos) << out;

    // Not verbose: no listing at all.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(record.Analyse(wxFileName(path), false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Tag and bext texts quoted by the listing reach the terminal escaped.
TEST(InputFileInfoPcm, VerboseProbeShowsFileTextEscaped)
{
    TempFolder tmp;
    const std::string path = tmp / "tags.wav";
    std::vector<char> block(sizeof(SF_BROADCAST_INFO), 0);
    SF_BROADCAST_INFO* bext = reinterpret_cast<SF_BROADCAST_INFO*>(block.data());
    std::strcpy(bext->description, "Take\x1b[2J 3");
    PcmFileExtras extras;
    extras.bext = bext;
    extras.bextSize = (int)block.size();
    // The literal is split because a hex escape takes every hex digit that follows: "\x07cd" in
    // one piece would be a single, too large character.
    extras.tags = {{SF_STR_SOFTWARE, "ab\x07"
                                     "cd"}};
    ASSERT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, std::vector<double>(16, 0.0), extras));

    SrcInputFileInfoPcm record;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(record.Analyse(wxFileName(path), true));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ab\\x07cd"), std::string::npos) << out;
    EXPECT_NE(out.find("description          : Take\\x1b[2J 3"), std::string::npos) << out;
    // Read as unsigned, so that bytes of UTF-8 text from 0x80 up pass. The newline is the only
    // control byte allowed.
    for (unsigned char b : out)
        EXPECT_TRUE(b >= 0x20 || b == '\n') << "byte " << int(b) << " in\n" << out;
}
