/*
 * Checks the text document that stores configurations: strict number parsing, values going through
 * a file and back, header codes, and how reading and writing behave when the file system refuses.
 * Typed static helpers put values into and out of the object that Config() returns, while Read and
 * Write move the whole document between disk and memory and give 0 on success. A test that touches
 * the disk works in a TempFolder of its own, so no files are shared between tests. The failure
 * tests compare what is on disk afterwards too, not just the returned code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/dir.h>

#include "FileSizeLimit.h"
#include "ModeTestSupport.h"
#include "SrcConfigurationFile.h"

namespace
{
// Hidden files count too, otherwise a leftover temporary file with a leading dot would go
// unnoticed. Without wxDIR_DIRS in the flags, subfolders are not entered.
size_t EntriesIn(const std::string& dir)
{
    wxArrayString files;
    return wxDir::GetAllFiles(dir, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}
} // namespace

TEST(SrcFileDocument, NumbersParseWholeAndInRange)
{
    struct Case
    {
        const char* text;
        bool ok;
        long value;
    };
    // Outer blanks and a single sign are accepted, but the whole text must be a decimal number:
    // "12abc" fails although it starts with 12, and twenty nines do not fit a 64-bit long.
    const Case longs[] = {{"12", true, 12},   {" -7 ", true, -7}, {"+3", true, 3},
                          {"", false, 0},     {"1.5", false, 0},  {"12abc", false, 0},
                          {"0x10", false, 0}, {"+-1", false, 0},  {"99999999999999999999", false, 0}};
    for (const Case& c : longs)
    {
        // None of the good rows expects -1, so a parser that writes its output before failing is
        // caught.
        long v = -1;
        EXPECT_EQ(SrcConfigurationFile::ParseLong(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -1) << c.text; // untouched
    }
    struct DCase
    {
        const char* text;
        bool ok;
        double value;
    };
    // strtod would take "inf" and "nan", and under a comma locale "1,5" as well; here they must
    // fail. 1e400 is beyond the largest double, about 1.8e308.
    const DCase doubles[] = {{"1.00000000000000000000", true, 1.0},
                             {"0.5", true, 0.5},
                             {"1e-3", true, 0.001},
                             {"-2", true, -2.0},
                             {"1,5", false, 0},
                             {"1.5dB", false, 0},
                             {"abc", false, 0},
                             {"inf", false, 0},
                             {"nan", false, 0},
                             {"1e400", false, 0},
                             {"", false, 0}};
    for (const DCase& c : doubles)
    {
        double v = -1.0;
        EXPECT_EQ(SrcConfigurationFile::ParseDouble(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -1.0) << c.text;
    }

    SrcConfigurationFile doc;
    // 3000000000 is above the int maximum of 2147483647 but fits a 64-bit long, so the same entry
    // must fail ReadInt and pass ReadLong. Both failed reads leave i at 5.
    doc.Config().Write("BIG", "3000000000");
    int i = 5;
    EXPECT_FALSE(SrcConfigurationFile::ReadInt(doc.Config(), "BIG", i));
    EXPECT_FALSE(SrcConfigurationFile::ReadInt(doc.Config(), "MISSING", i));
    EXPECT_EQ(i, 5);
    long l = 0;
    EXPECT_TRUE(SrcConfigurationFile::ReadLong(doc.Config(), "BIG", l));
    EXPECT_EQ(l, 3000000000L);
}

TEST(SrcFileDocument, TextAndNumbersSurviveAFile)
{
    TempFolder dir;
    const std::string path = dir / "a.src";
    // "$" must not be expanded, and the comma locale must not leak into numbers.
    CommaLocaleScope locale;
    // Blanks at both ends, variable syntax, backslashes, quotes and a two-byte UTF-8 letter are
    // what a key=value format could trim, expand, unescape or garble.
    const wxString odd = wxString::FromUTF8(" $HOME/${X}\\back\\slash \"quoted\" \xc3\xa9 ");
    {
        SrcConfigurationFile doc;
        doc.WriteHeader("P2P", "1.0");
        ASSERT_TRUE(SrcConfigurationFile::WriteText(doc.Config(), "DESTINATION", odd));
        ASSERT_TRUE(SrcConfigurationFile::WriteFloat(doc.Config(), "VORBIS_QUALITY", 0.3f));
        ASSERT_TRUE(SrcConfigurationFile::WriteLong(doc.Config(), "FORMAT", 0x20020003));
        ASSERT_TRUE(SrcConfigurationFile::WriteBool(doc.Config(), "DITHER", true));
        ASSERT_EQ(doc.Write(path), 0);
    }
    const std::string bytes = ReadBytes(path);
    // 0.3f widened to double is about 0.300000012, so finding exactly 0.3 shows that the digits
    // are chosen for float precision, with a point despite the comma locale.
    EXPECT_NE(bytes.find("VORBIS_QUALITY=0.3\n"), std::string::npos) << bytes;
    // 0x20020003 is 537001987 in decimal.
    EXPECT_NE(bytes.find("FORMAT=537001987\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("DITHER=1\n"), std::string::npos) << bytes;
    // Position 0 pins the four header lines to the start of the file, in this order, ahead of the
    // values.
    EXPECT_EQ(bytes.find("Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=P2P\nVersion=1.0\n"), 0u) << bytes;

    // With X defined, an expansion of ${X} while reading would visibly change the text.
    setenv("X", "expanded", 1);
    SrcConfigurationFile doc;
    ASSERT_EQ(doc.Read(path), 0);
    wxString version, text;
    EXPECT_EQ(doc.CheckHeader("P2P", version), 0);
    EXPECT_EQ(version, "1.0");
    ASSERT_TRUE(SrcConfigurationFile::ReadText(doc.Config(), "DESTINATION", text));
    EXPECT_EQ(text, odd);
    double q = 0;
    ASSERT_TRUE(SrcConfigurationFile::ReadDouble(doc.Config(), "VORBIS_QUALITY", q));
    // Compared as float, because the double nearest to 0.3 differs from 0.3f widened to double.
    EXPECT_EQ(static_cast<float>(q), 0.3f);
    unsetenv("X");
}

TEST(SrcFileDocument, HeaderFailures)
{
    struct Case
    {
        const char* text;
        int code;
    };
    // For the first three keys an odd code means missing and the next even one means a wrong
    // value: 5 and 6, 7 and 8, 9 and 10. A missing version gives 11, but another version such as
    // 2.7 passes and is handed back. Values are compared with case, and a lone carriage return
    // also ends a line.
    const Case cases[] = {
        {"Product=Korvane\nModule=P2P\nVersion=1.0\n", 5},
        {"Manufacturer=quelmar labs\nProduct=Korvane\nModule=P2P\nVersion=1.0\n", 6},
        {"Manufacturer=Quelmar Labs\nModule=P2P\nVersion=1.0\n", 7},
        {"Manufacturer=Quelmar Labs\nProduct=Korvane2\nModule=P2P\nVersion=1.0\n", 8},
        {"Manufacturer=Quelmar Labs\nProduct=Korvane\nVersion=1.0\n", 9},
        {"Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=P2D\nVersion=1.0\n", 10},
        {"Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=P2P\n", 11},
        {"Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=P2P\nVersion=2.7\n", 0},
        // Garbage lines are ignored quietly; the header decides.
        {"[[[\n=x\n \t= y\n\x01\x02\nManufacturer\n", 5},
        {"Manufacturer=Quelmar Labs\r=x\r\nProduct=Korvane\rModule=P2P\r\n=\rVersion=1.0\r", 0},
        {"=\nManufacturer=Quelmar Labs\nProduct=Korvane\nModule=P2P\nVersion=1.0\n", 0},
    };
    TempFolder dir;
    for (const Case& c : cases)
    {
        WriteBytes(dir / "h.src", c.text);
        SrcConfigurationFile doc;
        // The captures end before CheckHeader runs, so they cover Read alone.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_EQ(doc.Read(dir / "h.src"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text; // nothing from the toolkit
        // The output must change on success and stay as it was on every failure code.
        wxString version = "unchanged";
        EXPECT_EQ(doc.CheckHeader("P2P", version), c.code) << c.text;
        EXPECT_EQ(version == "unchanged", c.code != 0) << c.text;
    }
}

TEST(SrcFileDocument, ReadRefusesWhatIsNoSmallFile)
{
    TempFolder dir;
    SrcConfigurationFile doc;
    EXPECT_EQ(doc.Read(dir / "missing.src"), 2);
    EXPECT_EQ(doc.Read(dir.Path()), 2); // a folder
    EXPECT_EQ(doc.Read(""), 2);
    ASSERT_EQ(mkfifo((dir / "fifo.src").c_str(), 0600), 0);
    EXPECT_EQ(doc.Read(dir / "fifo.src"), 2); // would block a plain reader
    {
        std::ofstream big(dir / "big.src", std::ios::binary);
        big << "Manufacturer=Quelmar Labs\n";
        // One byte written at offset MAX_FILE_BYTES makes the file one byte longer than that, the
        // smallest size that must be refused. The skipped range reads as zeros.
        big.seekp(SrcConfigurationFile::MAX_FILE_BYTES);
        big << "x";
    }
    EXPECT_EQ(doc.Read(dir / "big.src"), 2);
}

TEST(SrcFileDocument, FailedWriteKeepsTheOldFile)
{
    TempFolder dir;
    const std::string path = dir / "keep.src";
    const std::string old = "Manufacturer=Quelmar Labs\nProduct=Korvane\nModule=P2P\nVersion=1.0\nBATCH=2\n";
    WriteBytes(path, old);
    // 0640 differs from the 0644 a new file gets under the common umask 022, so the later
    // permission check can tell kept from default.
    chmod(path.c_str(), 0640);

    SrcConfigurationFile doc;
    doc.WriteHeader("P2P", "1.0");
    // 200 paths of 32 characters are 6400 bytes before keys are counted, well over the limit of
    // 1000 set below.
    for (int i = 0; i < 200; ++i)
        SrcConfigurationFile::WriteText(doc.Config(), wxString::Format("INPUT_%i", i),
                                        "/some/long/enough/input/path.wav");

    // The file-size limit makes the write fail half way, as a full disk would.
    int code;
    {
        // The limit lives only in this block, since the same large document must be written
        // successfully further down.
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.Ok());
        code = doc.Write(path);
    }

    EXPECT_EQ(code, 4);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u); // no temporary file left behind

    // 3 is expected where the target cannot be written at all, 4 above where writing broke off.
    EXPECT_EQ(doc.Write(dir / "no/such/folder/x.src"), 3);
    EXPECT_EQ(doc.Write(dir.Path()), 3); // a folder is never replaced

    // A good write replaces the file and keeps its permissions.
    ASSERT_EQ(doc.Write(path), 0);
    EXPECT_NE(ReadBytes(path).find("INPUT_199="), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // Through a link, the file it points to is replaced and the link stays.
    ASSERT_EQ(symlink("keep.src", (dir / "link.src").c_str()), 0);
    SrcConfigurationFile small2;
    small2.WriteHeader("D2P", "1.0");
    ASSERT_EQ(small2.Write(dir / "link.src"), 0);
    struct stat linkInfo;
    ASSERT_EQ(lstat((dir / "link.src").c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    EXPECT_NE(ReadBytes(path).find("Module=D2P"), std::string::npos);
}
