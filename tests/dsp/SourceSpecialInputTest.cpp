/*
 * Opens QDspSource on paths that cannot be read as audio and checks both the result code and the
 * line printed on stderr. Each table row gets a fresh source, with stderr captured only around its
 * Open. A valid WAV opened last shows that the refusal does not reach regular files.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspSource.h"

using namespace pcmtest;

// An input that is no regular file fails at once (a pipe's open would block for good), and
// every failed open says why, with the file's name escaped.
TEST(SourceSpecialInput, RefusedWithTheReason)
{
    TempFolder dir;
    const std::string pipe = dir / "pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir / "folder.wav";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A regular file that holds no audio. Its expected line stops at the opening quote of the
    // reason, so the test does not depend on that wording.
    const std::string text = dir / "text.wav";
    PutFileBytes(text, std::vector<unsigned char>(100, 'x'));
    struct
    {
        std::string path;
        std::string line;
    } table[] = {
        {pipe, "\"" + pipe + "\" is not a regular file."},
        {folder, "\"" + folder + "\" is not a regular file."},
        {dir / "none.wav", "Opening \"" + dir / "none.wav" + "\" failed with \"No such file or directory\"."},
        {dir / "esc\x1b[2J\nline.wav",
         "Opening \"" + dir / "esc\\x1b[2J\\x0aline.wav" + "\" failed with \"No such file or directory\"."},
        {text, "Opening \"" + text + "\" failed with \""},
    };
    for (auto& e : table)
    {
        SCOPED_TRACE(e.path);
        QDspSource source;
        testing::internal::CaptureStderr();
        EXPECT_EQ(source.Open({e.path}, Identity(1), 64), QDspSource::OPEN_FAILED);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[error] " + e.line), std::string::npos) << err;
        // Unescaped, the raw 0x1b byte in the fourth path would reach a terminal as a control
        // sequence.
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    }
    // A regular file still opens.
    const std::string wav = dir / "a.wav";
    ASSERT_TRUE(WritePcmFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, std::vector<double>(10, 0.25)));
    QDspSource source;
    EXPECT_EQ(source.Open({wav}, Identity(1), 8), QDspSource::OPEN_OK);
}
