/*
 * Tests how planned target files are compared with existing files, with each other and with the
 * inputs. The first test feeds the collision helper one target at a time; the others let a whole
 * configuration list its conflicts under different batch modes. Results come back as flat string
 * lists plus a code, where 0 lets the run go on, 25 reports colliding targets and 34 a target that
 * is also an input. Real files and links are created because the answers depend on what is on
 * disk.
 */
#include <unistd.h>

#include "ConfigTestSupport.h"
#include "SrcTargetFiles.h"

namespace
{
// Plain strings let the lists be compared with brace lists and printed readably on failure.
std::vector<std::string> Strings(const wxArrayString& list)
{
    std::vector<std::string> out;
    for (const wxString& s : list)
        out.push_back(std::string(s.utf8_str()));
    return out;
}
} // namespace

TEST(SrcCheckTargetCollision, ListsOverwritesOnceAndCollisionsAgainstTheFirstSource)
{
    TempFolder tmp;
    ASSERT_TRUE(WriteRampFile(tmp / "exists.wav", 44100, 1, 4));
    const std::string t = std::string((tmp / "exists.wav").c_str());
    const std::string n = std::string((tmp / "new.wav").c_str());
    wxArrayString overwrites, targets, collisions;
    // The three lists carry state from call to call. An overwrite adds source and target once, so
    // "c" adds no second pair for exists.wav. A collision adds three strings: the first source,
    // the new source and the target. targets ends at 6, two strings for each of three distinct
    // targets.
    SrcCheckTargetCollision(overwrites, targets, collisions, tmp / "exists.wav", "a");
    SrcCheckTargetCollision(overwrites, targets, collisions, tmp / "new.wav", "b");
    SrcCheckTargetCollision(overwrites, targets, collisions, tmp / "exists.wav", "c");
    SrcCheckTargetCollision(overwrites, targets, collisions, tmp / "NEW.wav", "d"); // case makes another target
    SrcCheckTargetCollision(overwrites, targets, collisions, tmp / "new.wav", "e");
    EXPECT_EQ(Strings(overwrites), (std::vector<std::string>{"a", t}));
    EXPECT_EQ(Strings(collisions), (std::vector<std::string>{"a", "c", t, "b", "e", n}));
    EXPECT_EQ(targets.size(), 6u);
}

TEST(ListTargetConflicts, CollisionsAndOverwritesPerBatchMode)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    const std::string out = tmp.MakeDir("out");
    for (const char* f : {"take.L", "take.R", "solo.wav"})
        ASSERT_TRUE(WriteRampFile(in + "/" + f, 44100, 1, 4));
    PcmMode c;
    // Only take.L is named, yet take.R comes in with it, as the collision list below shows.
    ASSERT_EQ(c.AddInputFile(wxFileName(in + "/take.L"), true), 0);
    ASSERT_EQ(c.AddInputFile(wxFileName(in + "/solo.wav"), true), 0);
    c.SetDestination(out);
    c.SetPostfix("-x");
    wxArrayString overwrites, collisions;

    // Here the left and right files form one job with one target, so nothing collides.
    c.SetBatchMode(SRC_BATCH_SMART_INTERLEAVE);
    EXPECT_EQ(c.ListTargetConflicts(overwrites, collisions), 0);
    EXPECT_TRUE(overwrites.empty());
    EXPECT_TRUE(collisions.empty());

    // In Normal take.L and take.R both become take-x.wav.
    ASSERT_TRUE(WriteRampFile(out + "/take-x.wav", 44100, 1, 4));
    c.SetBatchMode(SRC_BATCH_NORMAL);
    EXPECT_EQ(c.ListTargetConflicts(overwrites, collisions), 25);
    const std::string L = (in + "/take.L"), R = (in + "/take.R");
    const std::string target = (out + "/take-x.wav");
    EXPECT_EQ(Strings(overwrites), (std::vector<std::string>{L, target}));
    EXPECT_EQ(Strings(collisions), (std::vector<std::string>{L, R, target}));
    EXPECT_EQ(c.Check(false), 0); // collisions are for the caller to confirm

    // Split: every channel file names its input as source.
    ASSERT_TRUE(WriteRampFile(out + "/solo-x.1.wav", 44100, 1, 4));
    // The overwrite list holds just the solo pair, so what the Normal pass had put there is gone.
    c.SetBatchMode(SRC_BATCH_SPLIT);
    EXPECT_EQ(c.ListTargetConflicts(overwrites, collisions), 25);
    EXPECT_EQ(Strings(overwrites), (std::vector<std::string>{(in + "/solo.wav"), (out + "/solo-x.1.wav")}));

    c.RemoveInputFile(-1);
    overwrites.Add("stale");
    // Without inputs the call fails with 17, but still clears the lists, so a caller never sees
    // old entries.
    EXPECT_EQ(c.ListTargetConflicts(overwrites, collisions), 17);
    EXPECT_TRUE(overwrites.empty());
    EXPECT_TRUE(collisions.empty());
}

TEST(ListTargetConflicts, TargetThatIsItsOwnInputIsRefused)
{
    TempFolder tmp;
    const std::string in = tmp.MakeDir("in");
    ASSERT_TRUE(WriteRampFile(in + "/a.wav", 44100, 1, 4));
    ASSERT_TRUE(WriteRampFile(in + "/b.L.wav", 44100, 1, 4));
    ASSERT_TRUE(WriteRampFile(in + "/b.R.wav", 44100, 1, 4));
    ASSERT_EQ(symlink(in.c_str(), (tmp / "link").c_str()), 0);
    const std::string other = tmp.MakeDir("other");
    // A hard link shares no part of its folder path with the input, so comparing names cannot find
    // it; the identity of the file has to be compared.
    ASSERT_EQ(link((in + "/a.wav").c_str(), (other + "/a.wav").c_str()), 0);

    // The last two members have defaults, so rows with a single input and postfix "_x" can leave
    // them out.
    struct
    {
        const char* what;
        int mode;
        wxString destination;
        bool postfix;
        int code;
        const char* second = nullptr; // another input beside a.wav
        const char* postfixText = "_x";
    } table[] = {
        {"same folder, no postfix", SRC_BATCH_NORMAL, in, false, 34},
        {"same folder through a link", SRC_BATCH_NORMAL, tmp / "link", false, 34},
        {"same folder spelled with dots", SRC_BATCH_SMART_INTERLEAVE, in + "/../in/.", false, 34},
        {"a hard link of the input", SRC_BATCH_NORMAL, other, false, 34},
        {"postfix keeps them apart", SRC_BATCH_NORMAL, in, true, 0},
        {"another folder", SRC_BATCH_NORMAL, tmp / "out", false, 0},
        // a_x.wav, read by the second job, would be written by the first.
        {"a later job's input", SRC_BATCH_NORMAL, in, true, 34, "a_x.wav"},
        {"an input of the one job", SRC_BATCH_INTERLEAVE_ALL, in, true, 34, "a_x.wav"},
        // a-x.wav sorts first: the second job would write over what the first has read.
        {"an earlier job's input", SRC_BATCH_NORMAL, in, true, 34, "a-x.wav", "-x"},
    };
    // Both files exist for every row, even where they are not inputs. "postfix keeps them apart"
    // therefore targets an existing a_x.wav and still expects 0: an overwrite alone is listed, not
    // refused.
    for (const char* name : {"a_x.wav", "a-x.wav"})
        ASSERT_TRUE(WriteRampFile(in + "/" + name, 44100, 1, 4));
    for (const auto& e : table)
    {
        PcmMode c;
        ASSERT_EQ(c.AddInputFile(wxFileName(in + "/a.wav"), false), 0);
        if (e.second)
        {
            ASSERT_EQ(c.AddInputFile(wxFileName(in + "/" + e.second), false), 0);
        }
        c.SetPostfix(e.postfixText);
        c.SetBatchMode(e.mode);
        c.SetDestination(e.destination);
        c.SetPostfixEnabled(e.postfix);
        wxArrayString overwrites, collisions;
        EXPECT_EQ(c.ListTargetConflicts(overwrites, collisions), e.code) << e.what;
        // Unlike a collision, which Check lets through, a target that is an input must stop Check
        // with the same code.
        EXPECT_EQ(c.Check(false), e.code) << e.what;
        if (e.code == 34 && !e.second)
        {
            EXPECT_EQ(overwrites.size(), 2u) << e.what; // still listed for the caller
        }
    }

    // A group's target named after its first member is not one of its inputs:
    // b.L.wav and b.R.wav interleave into b.wav.
    PcmMode group;
    ASSERT_EQ(group.AddInputFile(wxFileName(in + "/b.L.wav"), true), 0);
    group.SetDestination(in);
    group.SetPostfixEnabled(false);
    wxArrayString overwrites, collisions;
    EXPECT_EQ(group.ListTargetConflicts(overwrites, collisions), 0);
    // ...but in Normal each file would overwrite itself.
    group.SetBatchMode(SRC_BATCH_NORMAL);
    EXPECT_EQ(group.ListTargetConflicts(overwrites, collisions), 34);
    EXPECT_EQ(group.Check(false), 34);
}
