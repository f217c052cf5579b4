// Damaged, short or missing converter data is refused, and the refusal names
// the file: a damaged tap would still make a filter, one that clicks.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DffTestSupport.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "QDspSrcChecksum.h"
#include "SrcSignals.h"
#include "TempFolder.h"

namespace
{

// Seven taps, so a file written from them holds 16 + 8 * 7 = 72 bytes; the offsets and cut lengths
// in the tests below count on that.
std::vector<double> SomeTaps()
{
    return {0.125, -0.25, 0.5, 1.0, 0.5, -0.25, 0.125};
}

// Replaces whatever is at the path. The temporary stream closes at the end of the statement, so
// the bytes are in the file before the caller's next Init opens it.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
}

TEST(SrcDataDamage, ChecksumIsTheCrc32OfZipAndPng)
{
    const char text[] = "123456789";
    EXPECT_EQ(0xCBF43926u, QDspCrc32(0, text, 9));
    // The result of one call is the seed of the next: four bytes, then five, must give the
    // checksum of all nine.
    EXPECT_EQ(0xCBF43926u, QDspCrc32(QDspCrc32(0, text, 4), text + 4, 5));
    EXPECT_EQ(0u, QDspCrc32(0, text, 0));

    // Every length and split against the checksum bit by bit: the steps of eight bytes and the
    // bytes after them must agree wherever a piece begins.
    auto bitwise = [](const unsigned char* p, size_t n)
    {
        // Plain CRC-32, low bit first: start from all ones, fold in a byte, shift eight times,
        // complement at the end.
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i)
        {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return ~c;
    };
    unsigned char bytes[100];
    // A fixed seed gives the same bytes on every run, so a reported length and cut can be
    // reproduced.
    uint32_t x = 12345;
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
    for (size_t n = 0; n <= sizeof bytes; ++n)
        for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(8), n / 2, n})
        {
            // Short lengths have no room for the fixed cuts: at n = 5 the cuts 7 and 8 are
            // skipped, since n - cut would wrap around.
            if (cut <= n)
            {
                EXPECT_EQ(bitwise(bytes, n), QDspCrc32(QDspCrc32(0, bytes, cut), bytes + cut, n - cut))
                    << n << " bytes cut at " << cut;
            }
        }
}

// Every bit pattern of every byte, the checksum word's own included.
TEST(SrcDataDamage, EveryDamagedByteOfAFileIsRefused)
{
    TempFolder dir;
    const std::string path = dir / "up2.coef";
    srctest::WriteCoefficients(path, 2, 1, SomeTaps());
    const std::string good = dfftest::ReadAll(path);
    ASSERT_EQ(16u + 8 * SomeTaps().size(), good.size());
    QDspSrcStage stage;
    // The untouched file must load first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_EQ(0, stage.Init(path));
    int accepted = 0;
    // Four masks on each of 72 bytes make 288 files, each differing from the good one in a single
    // byte.
    for (size_t i = 0; i < good.size(); ++i)
        for (int mask : {0x01, 0x10, 0x80, 0xFF})
        {
            std::string bad = good;
            bad[i] = (char)(bad[i] ^ mask);
            WriteBytes(path, bad);
            QDspSrcStage s;
            if (s.Init(path) == 0)
            {
                ++accepted;
                // Does not end the test, so one run lists every byte and mask that got through.
                ADD_FAILURE() << "byte " << i << " ^ " << mask;
            }
        }
    EXPECT_EQ(0, accepted);
}

TEST(SrcDataDamage, DamagedShortOrMissingFilesAreRefusedNamingThem)
{
    TempFolder dir;
    const std::string coef = dir / "up2.coef";
    const std::string arch = dir / "korvane.arch";
    const std::string entry = "<in:44100>\n<out:88200>\n1\nup2.coef\n";
    // Built by a lambda called on the spot. The file it leaves in the folder is removed before the
    // first case.
    const std::string good = [&]
    {
        srctest::WriteCoefficients(coef, 2, 1, SomeTaps());
        return dfftest::ReadAll(coef);
    }();
    struct Case
    {
        const char* name;
        // The converter's own code, not the stage's: a missing coefficient file gives 6 here,
        // while QDspSrcStage::Init returns 1 for one.
        int result;
        std::string file; // quoted in the failure
        const char* what;
        std::string coefBytes; // empty: no coefficient file
        std::string archText;  // empty: no architecture file
    };
    // Works on a copy, and the nonzero mask guarantees that the byte changes.
    auto flipped = [&](size_t at)
    {
        std::string b = good;
        b[at] = (char)(b[at] ^ 0x5A);
        return b;
    };
    // Offset 16 + 8 * 3 + 5 = 45 is inside the fourth tap. Byte 15 is the top byte of the
    // little-endian tap count, so 7 becomes 0x5A000007 and the file counts as short, not as
    // damaged. The cut to 56 bytes keeps five of the seven taps; the cut to 14 ends inside the
    // header. In the last row the message must spell the bytes 0x01 and 0xFF as visible escapes.
    const Case cases[] = {
        {"a byte of the up factor", 18, coef, "is damaged: checksum mismatch", flipped(0), entry},
        {"a byte of the checksum", 18, coef, "is damaged: checksum mismatch", flipped(9), entry},
        {"a byte of a tap", 18, coef, "is damaged: checksum mismatch", flipped(16 + 8 * 3 + 5), entry},
        {"the tap count grown", 10, coef, "is short: it ends before its last tap", flipped(15), entry},
        {"a file cut short", 10, coef, "is short: it ends before its last tap", good.substr(0, 16 + 8 * 5), entry},
        {"a header cut short", 10, coef, "is short: it ends before its last tap", good.substr(0, 14), entry},
        {"a missing file", 6, coef, "is missing", "", entry},
        {"a missing architecture file", 1, arch, "is missing", good, ""},
        {"no entry for the rates", 3, arch, "has no entry for 44100 Hz to 88200 Hz", good, "<in:44100>\n<out:96000>\n"},
        {"a name with control and stray bytes", 6, dir / "up\\x01\\xFF.coef", "is missing", good,
         "<in:44100>\n<out:88200>\n1\nup\x01\xff.coef\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so an empty string in the table really means a
        // missing file.
        unlink(coef.c_str());
        unlink(arch.c_str());
        if (!c.coefBytes.empty())
            WriteBytes(coef, c.coefBytes);
        if (!c.archText.empty())
            WriteBytes(arch, c.archText);
        QDspSrc src;
        EXPECT_EQ(c.result, src.Init(QDspIndexFromRate(44100), QDspIndexFromRate(88200), dir.Path(), 4096));
        EXPECT_EQ(0u, src.GetStageCount());
        // Looks for the quoted full path, the reason and the closing period as one piece; other
        // text may surround it.
        EXPECT_NE(std::string::npos, src.GetFailure().find("\"" + c.file + "\" " + c.what + ".")) << src.GetFailure();
    }

    // Mended, the same folder works and leaves no failure behind.
    WriteBytes(coef, good);
    WriteBytes(arch, entry);
    QDspSrc src;
    EXPECT_EQ(0, src.Init(QDspIndexFromRate(44100), QDspIndexFromRate(88200), dir.Path(), 4096));
    EXPECT_EQ("", src.GetFailure());
    // The chain's own refusals name no file.
    WriteBytes(arch, "<in:44100>\n<out:88200>\n0\n");
    // Here the entry is found but lists no coefficient file, so there is a result code without a
    // failure text.
    EXPECT_EQ(11, src.Init(QDspIndexFromRate(44100), QDspIndexFromRate(88200), dir.Path(), 4096));
    EXPECT_EQ("", src.GetFailure());
}

TEST(SrcDataDamage, EveryInstalledCoefficientFilePasses)
{
    DIR* d = opendir(KORVANE_COEFF_DIR);
    ASSERT_NE(nullptr, d);
    int files = 0;
    while (dirent* e = readdir(d))
    {
        const std::string name = e->d_name;
        // The length is tested first because size() - 5 would wrap for names such as "." and "..".
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".coef") != 0)
            continue;
        ++files;
        QDspSrcStage s;
        EXPECT_EQ(0, s.Init(std::string(KORVANE_COEFF_DIR) + "/" + name)) << name;
    }
    closedir(d);
    // Without a lower bound, a folder holding no coefficient files would pass with nothing
    // checked.
    EXPECT_GE(files, 20);
}

} // namespace
