/*
 * Checks the path name rules, the wrapping of text and the conversion between path bytes and text.
 * Most tests walk a table of inputs and expected results. Two loops use generated input and check
 * a property instead: a wrapped text joins back to the original, and bytes turned into text
 * convert back to the same bytes. Their seeds are fixed, so a failing round comes again on the
 * next run.
 */
#include <gtest/gtest.h>

#include <random>

#include <wx/arrstr.h>

#include "SrcMultiBytePath.h"
#include "SrcPathNames.h"
#include "SrcWrapText.h"

namespace
{
// A char pointer ends at its first NUL, so one literal holding all three characters would arrive
// as "a"; adding the NUL as a character keeps what follows it.
wxString WithNul(const char* before, const char* after)
{
    wxString s(before);
    s += wxUniChar(0);
    s += after;
    return s;
}
} // namespace

TEST(PathNames, ValidPathAndFileName)
{
    const struct
    {
        wxString text;
        bool path, name;
    } table[] = {
        {"C:\\Music\\Take 1", true, false},
        {"/home/me/Take 1", true, false},
        {"take 1.final.v2", true, true},
        {"", true, true},
        {"a?b", false, false},
        {"a|b", false, false},
        {"a*b", false, false},
        {"a\"b", false, false},
        {"a<b", false, false},
        {"a>b", false, false},
        {"a\\b", true, false},
        {"a:b", true, false},
        // A postfix like this would put targets outside their destination.
        {"/../x", true, false},
        {"a/b", true, false},
        {WithNul("a", "b"), false, false},
    };
    for (const auto& e : table)
    {
        EXPECT_EQ(SrcIsValidPath(e.text), e.path) << e.text;
        EXPECT_EQ(SrcIsValidFileName(e.text), e.name) << e.text;
    }
    // The counts agree with the table: ? | * " < > and NUL are refused in both, and a name also
    // refuses backslash, colon and slash, 7 + 3 = 10.
    EXPECT_EQ(ForbiddenPathChars.length(), 7u);
    EXPECT_EQ(ForbiddenFileNameChars.length(), 10u);
}

TEST(PathNames, SrcForceExtension)
{
    const struct
    {
        // ext comes without its point, and an empty one takes the point away too. Only the part
        // after the last point is replaced, and a point that begins the name, as in .hidden,
        // starts no extension.
        const char *path, *ext, *want;
    } table[] = {
        {"take.WAV", "wav", "take.WAV"}, // same but for case: unchanged
        {"take.aiff", "dff", "take.dff"},
        {"take", "dff", "take.dff"},
        {"take.", "dff", "take.dff"},
        {"take.wav", "", "take"},
        {"take", "", "take"},
        {"/m/a.b/take", "DFF", "/m/a.b/take.DFF"},     // a point in the folder is no extension
        {"/m//x/take.wav", "flac", "/m//x/take.flac"}, // the folder part stays as written
        {"/m/.hidden", "dff", "/m/.hidden.dff"},
        {"a.tar.gz", "bz2", "a.tar.bz2"},
    };
    for (const auto& e : table)
    {
        wxString p(e.path);
        SrcForceExtension(p, e.ext);
        EXPECT_EQ(p, e.want) << e.path << " + " << e.ext;
    }
}

TEST(SrcWrapText, Cases)
{
    const struct
    {
        const char* text;
        unsigned width, indent;
        const char* want;
    } table[] = {
        {"aaa bbb ccc ddd", 8, 2, "aaa\n  bbb\n  ccc ddd"},
        {"aaa bbb", 8, 2, "aaa bbb"}, // fits: unchanged, no indent, no line feed
        {"", 8, 2, ""},
        // Longer than any line: on a line of its own, first or later.
        {"x abcdefghijkl y", 8, 2, "x\n  abcdefghijkl\n  y"},
        {"abcdefghijkl y z", 8, 2, "abcdefghijkl\n  y z"},
        {"abcdefghijklmnop", 8, 2, "abcdefghijklmnop"},
        // An indent as wide as the line still ends.
        {"aa bb cc dd", 4, 6, "aa\n      bb\n      cc\n      dd"},
    };
    for (const auto& e : table)
    {
        // Text is added behind what out holds, and that does not count towards the width: "aaa
        // bbb" is 7 characters and stays whole at width 8, though the line is then 9 long.
        wxString out = "> ";
        SrcWrapText(out, e.text, e.width, e.indent);
        EXPECT_EQ(out, wxString("> ") + e.want) << e.text;
    }
}

TEST(SrcWrapText, RandomTextsKeepTheirWordsAndWidth)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round)
    {
        const unsigned width = 4 + rng() % 40;
        // Runs up to width + 2, so indents wider than the line are covered as well.
        const unsigned indent = rng() % (width + 3);
        wxString text;
        const int words = 1 + rng() % 30;
        for (int w = 0; w < words; ++w)
        {
            if (w)
                text += ' ';
            // An inner word may be empty, which gives blanks in a row that wrapping must keep. The
            // last has at least one letter, so the text is never empty and never ends in a blank.
            const int len = (w + 1 == words) ? 1 + rng() % 12 : rng() % 12;
            text += wxString(static_cast<wxChar>('a' + w % 26), static_cast<size_t>(len));
        }
        wxString out;
        SrcWrapText(out, text, width, indent);
        // Removing the indents and joining the lines with blanks gives the text back.
        wxArrayString lines = wxSplit(out, '\n', '\0');
        wxString joined;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            wxString l = lines[i];
            if (i)
            {
                ASSERT_TRUE(l.StartsWith(wxString(' ', indent))) << text;
                l.erase(0, indent);
            }
            // Lines before the last may take width - 2 characters with their indent: at width 10
            // and indent 3, five of text. A longer one must hold no blank to break at.
            if (i + 1 < lines.size())
            {
                EXPECT_TRUE(l.length() + (i ? indent : 0) <= width - 2 || l.find(' ') == wxString::npos)
                    << "width " << width << ": " << lines[i];
            }
            joined += (i ? " " : "") + l;
        }
        EXPECT_EQ(joined, text) << "width " << width << " indent " << indent;
    }
}

TEST(MultiBytePath, ConvertsToUtf8)
{
    SrcMultiBytePath mb;
    const char* first = mb.Convert(wxString::FromUTF8("/tmp/T\xC3\xB6n/\xE2\x99\xAA.wav"));
    EXPECT_STREQ(first, "/tmp/T\xC3\xB6n/\xE2\x99\xAA.wav");
    EXPECT_STREQ(mb.Convert("/b/second.dff"), "/b/second.dff");
    EXPECT_STREQ(mb.Convert(""), "");
}

TEST(MultiBytePath, UnconvertiblePathGivesEmptyTextAndError)
{
    wxString surrogate("/tmp/x"), beyond("/tmp/y");
    surrogate += wxUniChar(0xDC80);
    beyond += wxUniChar(0x110000);
    // The code points that carry bytes stand only for bytes that are no ASCII: none makes a "/".
    wxString slash("/tmp/z");
    slash += wxUniChar(0x10002F);
    // As a C string the last one would end at its NUL and name /tmp/a.wav, another path than the
    // text, so it is refused whole.
    for (const wxString& bad : {surrogate, beyond, slash, WithNul("/tmp/a.wav", "/etc/passwd")})
    {
        SrcMultiBytePath mb;
        // A good path goes first, so that a result left over from it would show as "/ok".
        mb.Convert("/ok");
        testing::internal::CaptureStderr();
        const char* r = mb.Convert(bad);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, "");
        EXPECT_NE(err.find("} Path \"/tmp/"), std::string::npos) << err;
        EXPECT_NE(err.find("\" can not be converted to multi byte representation.\n"), std::string::npos) << err;
    }
}

TEST(MultiBytePath, EveryNameOfBytesRoundTrips)
{
    const struct
    {
        std::string name;
        bool utf8;
    } names[] = {
        {"/m/caf\xC3\xA9 \xE2\x99\xAA.wav", true},
        {"/m/caf\xE9.wav", false},   // Latin-1
        {"\x80\xBF", false},         // lone continuations
        {"\xC0\xAF", false},         // an overlong "/"
        {"\xED\xA0\x80", false},     // an encoded surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE2\x82(", false},        // cut short
        {"\xF4\x80\x83\xA9", false}, // well-formed, but the code point of a carried byte
        {"\xFE\xFF\xF5", false},
    };
    for (const auto& e : names)
    {
        const wxString text = SrcMultiBytePath::ToText(e.name.c_str());
        SrcMultiBytePath mb;
        EXPECT_EQ(std::string(mb.Convert(text)), e.name) << testing::PrintToString(e.name);
        // FromUTF8 gives no text for bytes that are not valid UTF-8, so only the valid names can
        // be compared with it.
        if (e.utf8)
        {
            EXPECT_EQ(text, wxString::FromUTF8(e.name.c_str())) << "valid UTF-8 reads as its text";
        }
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 5000; ++round)
    {
        // The bytes run from 1 to 255: a NUL would end the name at c_str() and the comparison
        // would fail.
        std::string name(1 + rng() % 12, ' ');
        for (char& c : name)
            c = static_cast<char>(1 + rng() % 255);
        SrcMultiBytePath mb;
        ASSERT_EQ(std::string(mb.Convert(SrcMultiBytePath::ToText(name.c_str()))), name)
            << testing::PrintToString(name);
    }
}

TEST(PathNames, ControlCharacters)
{
    const struct
    {
        // U+0085, written C2 85, is a control character, while U+00A0, just after that range, is
        // none. The single byte 85 is no UTF-8; ToText carries it as another code point, so it
        // does not count.
        wxString text;
        bool control;
    } table[] = {
        {"-src", false},
        {"a\nb", true},
        {"a\rb", true},
        {"\x1b[31m", true},
        {"a\x7f", true},
        {wxString::FromUTF8("\xC2\x85"), true},
        {wxString::FromUTF8("\xC2\xA0 caf\xC3\xA9"), false},
        {SrcMultiBytePath::ToText("\x85"), false},
        {WithNul("a", "b"), true},
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcHoldsControlChars(e.text), e.control) << e.text;
}
