#include <set>

#include "ConfigTestSupport.h"

TEST(ConfigurationBase, DefaultsAndErrorTexts)
{
    PcmMode c;
    EXPECT_EQ(c.GetBatchMode(), SRC_BATCH_SMART_INTERLEAVE);
    EXPECT_EQ(c.GetDestination(), "");
    EXPECT_EQ(c.GetGain(), 1.0);
    EXPECT_EQ(c.GetPostfix(), "-src");
    EXPECT_TRUE(c.GetPostfixEnabled());
    EXPECT_FALSE(c.GetFileName().IsOk());
    c.GeneratePostfix();
    EXPECT_EQ(c.GetPostfix(), "-fix-this");

    struct
    {
        int code;
        const char* text;
    } table[] = {
        {0, "No error."},
        {1, "No configuration path specified."},
        {12, "Invalid batch mode."},
        {17, "No input files specified."},
        {24, "Error when opening input file."},
        {25, "Output file collision (two different input files would result in the same output file)."},
        {26, "One of the input files can not be loaded. Please refer to the log."},
        {27, "Unknown error (27)"},
        {33, "Unknown error (33)"},
        {-1, "Unknown error (-1)"},
        {36, "A target file is a pipe, socket or device, not a regular file."},
        {37, "A target file name is too long for the file system."},
        {38, "Unknown error (38)"},
    };
    for (const auto& e : table)
        EXPECT_EQ(c.GetErrorText(e.code), e.text) << e.code;

    // Every shared code has a text of its own, and the modes' range is left to them.
    std::set<wxString> texts;
    for (int code = -3; code < 40; ++code)
    {
        const wxString text = c.GetErrorText(code);
        const bool known = (code >= 0 && code <= 26) || (code >= 34 && code <= 37);
        EXPECT_EQ(text.StartsWith("Unknown error"), !known) << code;
        EXPECT_EQ(SrcConfiguration::IsSharedErrorCode(code), code < 27 || (code >= 34 && code <= 37)) << code;
        if (known)
        {
            EXPECT_TRUE(texts.insert(text).second) << code;
        }
    }
}

TEST(ConfigurationBase, EqualityIgnoresTheFileNameButNotTheInputs)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteRampFile(tmp / "a.wav", 44100, 1, 10));
    PcmMode a, b;
    b.SetFileName(wxFileName(tmp / "b.src"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    const SrcConfiguration& baseA = a;
    const SrcConfiguration& baseB = b;
    EXPECT_TRUE(baseA == baseB);

    b.SetGain(1.0000000000000002);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(baseA != baseB);
    b.SetGain(1.0);
    b.SetDestination("X");
    a.SetDestination("x");
    EXPECT_TRUE(a != b);
    a.SetDestination("X");

    ASSERT_EQ(a.AddInputFile(wxFileName(tmp / "a.wav"), false), 0);
    a.SetDestination(b.GetDestination());
    EXPECT_TRUE(a != b);
    ASSERT_EQ(b.AddInputFile(wxFileName(tmp / "a.wav"), false), 0);
    b.SetDestination(a.GetDestination());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(baseA == baseB); // the shared part alone

    // Copies carry everything, the groups and the file name included.
    PcmMode copy(b);
    EXPECT_TRUE(copy == b);
    EXPECT_EQ(copy.GetFileGroups().size(), 1u);
    EXPECT_EQ(copy.GetFileName().GetFullPath(), tmp / "b.src");

    // The same file rewritten with another length is no longer identical.
    ASSERT_TRUE(WriteRampFile(tmp / "a.wav", 44100, 1, 20));
    ASSERT_TRUE(b.RemoveInputFile(0));
    ASSERT_EQ(b.AddInputFile(wxFileName(tmp / "a.wav"), false), 0);
    b.SetDestination(a.GetDestination());
    EXPECT_TRUE(a != b);
}
