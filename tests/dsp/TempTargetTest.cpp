#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "FolderEntries.h"
#include "QDspTempTarget.h"
#include "TempFolder.h"

namespace
{
bool Write(const QDspTempTarget& target, const std::string& bytes)
{
    return PutFileBytes(target.GetPath(), bytes);
}
} // namespace

// Whatever the final name is now, a commit puts the new bytes under it and a discard leaves
// it as it was; a link stays a link to the file that changes, and nothing else is left.
TEST(TempTarget, CommitReplacesAndDiscardKeeps)
{
    struct Case
    {
        const char* what;
        bool earlier;
        bool link;
        bool commit;
    } cases[] = {
        {"new name, committed", false, false, true},     {"new name, discarded", false, false, false},
        {"earlier file, committed", true, false, true},  {"earlier file, discarded", true, false, false},
        {"link to a file, committed", true, true, true}, {"link to a file, discarded", true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string name = dir / "take.wav", real = dir / "real.wav";
        if (c.earlier)
        {
            ASSERT_TRUE(PutFileBytes(c.link ? real : name, "earlier"));
        }
        if (c.link)
        {
            ASSERT_EQ(symlink(real.c_str(), name.c_str()), 0);
        }
        {
            QDspTempTarget target;
            ASSERT_EQ(target.Create(name), 0);
            // Hidden, beside the file that will change.
            const std::string temp = target.GetPath().substr(target.GetPath().rfind('/') + 1);
            EXPECT_EQ(temp.find(c.link ? ".real.wav." : ".take.wav."), 0u) << temp;
            ASSERT_TRUE(Write(target, "new take"));
            if (c.commit)
            {
                EXPECT_EQ(target.Commit(), 0);
            }
        }
        EXPECT_EQ(FileBytes(name), c.commit ? "new take" : c.earlier ? "earlier" : "");
        std::vector<std::string> left = {"take.wav"};
        if (c.link)
            left.insert(left.begin(), "real.wav");
        if (!c.commit && !c.earlier)
            left.clear();
        EXPECT_EQ(FolderEntries(dir.Path()), left);
        struct stat st;
        if (c.link)
        {
            EXPECT_TRUE(lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
        }
    }
}

// Two writers of one name never share a file. A pipe, socket or folder at the final
// name is refused and left as it is; the null device, also through a link, is written
// as it is and never renamed over or removed.
TEST(TempTarget, ExclusiveNamesAndSpecialFiles)
{
    TempFolder dir;
    QDspTempTarget a, b;
    ASSERT_EQ(a.Create(dir / "take.wav"), 0);
    ASSERT_EQ(b.Create(dir / "take.wav"), 0);
    EXPECT_NE(a.GetPath(), b.GetPath());
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 2u);

    const std::string pipe = dir / "pipe.wav";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string pipeLink = dir / "pipe-link.wav";
    ASSERT_EQ(symlink(pipe.c_str(), pipeLink.c_str()), 0);
    const std::string socketPath = dir / "socket.wav";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
    const std::string folder = dir / "folder.wav";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& special : {pipe, pipeLink, socketPath, folder})
    {
        SCOPED_TRACE(special);
        QDspTempTarget target;
        EXPECT_NE(target.Create(special), 0);
        EXPECT_FALSE(target.IsPending());
    }
    close(sock);
    struct stat st;
    EXPECT_TRUE(lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 6u);

    const std::string nullLink = dir / "null.wav";
    ASSERT_EQ(symlink("/dev/null", nullLink.c_str()), 0);
    for (const std::string& null : {std::string("/dev/null"), nullLink})
        for (bool commit : {true, false})
        {
            SCOPED_TRACE(null);
            QDspTempTarget device;
            ASSERT_EQ(device.Create(null), 0);
            EXPECT_EQ(device.GetPath(), null);
            if (commit)
            {
                EXPECT_EQ(device.Commit(), 0);
            }
            device.Discard();
            EXPECT_TRUE(stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
        }
    EXPECT_TRUE(lstat(nullLink.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ(FolderEntries(dir.Path()).size(), 7u);

    QDspTempTarget missing;
    EXPECT_NE(missing.Create(dir / "no/such/folder.wav"), 0);
    EXPECT_FALSE(missing.IsPending());
}
