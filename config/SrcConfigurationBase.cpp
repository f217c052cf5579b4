/*
 * Supplies the helpers for sorting inputs into channel sets, spotting conflicts between targets,
 * choosing target extensions and estimating output sizes. Grouping and conflict lists compare path
 * text, whereas GetFileIdentity and IsSameExistingFile ask the file system and so recognise one
 * file under two names. The size arithmetic stops at the largest 64-bit value instead of wrapping,
 * so an enormous output never looks small. TargetBitsPerSecond yields the kind of bit rate that
 * EstimateTargetFileSize takes.
 */
#include "SrcConfigurationBase.h"

#include <sys/stat.h>

#include <limits>

#include "SrcMultiBytePath.h"

namespace
{
bool IsChannelLetter(const wxString& part)
{
    const wxString lower = part.Lower();
    return lower == "l" || lower == "r";
}

// A single digit from 1 to 8, so "0", "9" and "10" do not count as channels.
bool IsChannelNumber(const wxString& part)
{
    return part.length() == 1 && part[0] >= '1' && part[0] <= '8';
}

// The text after the last "." of text, the whole text when it holds none.
wxString LastExtension(const wxString& text)
{
    const int dot = text.Find('.', true);
    return dot == wxNOT_FOUND ? text : text.Mid(dot + 1);
}
} // namespace

// The last dotted part is tried before the one ahead of it: take.L is ChannelLetterExtension,
// take.L.wav is ChannelLetterInName, and take.1.L counts by its L. A dot in a folder name yields
// no channel, because the part after it then contains a separator.
FileGroupKind ClassifyFileGroup(const wxFileName& file)
{
    const wxString path = file.GetFullPath();
    const int dot = path.Find('.', true);
    const wxString last = LastExtension(path);
    const wxString secondLast = dot == wxNOT_FOUND ? wxString() : LastExtension(path.Left(dot));
    if (IsChannelLetter(last))
        return FileGroupKind::ChannelLetterExtension;
    if (IsChannelNumber(last))
        return FileGroupKind::ChannelNumberExtension;
    if (IsChannelLetter(secondLast))
        return FileGroupKind::ChannelLetterInName;
    if (IsChannelNumber(secondLast))
        return FileGroupKind::ChannelNumberInName;
    return FileGroupKind::Single;
}

// Both files need the same kind, so take.L.wav and take.1.wav never pair up. The channels
// themselves are not compared, and since the full path is, partners must share a folder.
bool IsSameFileGroup(const wxFileName& a, const wxFileName& b)
{
    const FileGroupKind kind = ClassifyFileGroup(a);
    if (kind != ClassifyFileGroup(b) || kind == FileGroupKind::Single)
        return false;
    const wxString pa = a.GetFullPath();
    const wxString pb = b.GetFullPath();
    // A channel in the name: the extension may differ (take.L.wav, take.R.aif).
    if (kind == FileGroupKind::ChannelLetterInName || kind == FileGroupKind::ChannelNumberInName)
        return pa.BeforeLast('.').BeforeLast('.') == pb.BeforeLast('.').BeforeLast('.');
    return pa.BeforeLast('.') == pb.BeforeLast('.');
}

// The limits are exclusive: 1024 bytes print as "1024.00 B", 1536 as "1.50 kB".
wxString FormatByteSize(uint64_t bytes)
{
    const double d = (double)bytes;
    if (d > 1073741824.0)
        return wxString::Format("%.2f GB", d / 1073741824.0);
    if (d > 1048576.0)
        return wxString::Format("%.2f MB", d / 1048576.0);
    if (d > 1024.0)
        return wxString::Format("%.2f kB", d / 1024.0);
    return wxString::Format("%.2f B", d);
}

// The lists are flat: overwrites and targets hold (source, target) pairs, hence the loops over odd
// indices, and collisions holds triples. The caller must pass the same lists for the whole run, as
// they are the only memory between calls.
void CheckTargetCollision(wxArrayString& overwrites, wxArrayString& targets, wxArrayString& collisions,
                          const wxString& target, const wxString& source)
{
    if (wxFileExists(target))
    {
        bool listed = false;
        for (size_t i = 1; i < overwrites.size() && !listed; i += 2)
            listed = overwrites[i] == target;
        if (!listed)
        {
            overwrites.Add(source);
            overwrites.Add(target);
        }
    }
    for (size_t i = 1; i < targets.size(); i += 2)
    {
        if (targets[i] == target)
        {
            // The colliding source is not added to targets, so later ones are reported against the
            // first: a, b and c on one target t give (a, b, t) and (a, c, t).
            collisions.Add(targets[i - 1]);
            collisions.Add(source);
            collisions.Add(target);
            return;
        }
    }
    targets.Add(source);
    targets.Add(target);
}

wxString TargetExtensionForFormat(int formatWord)
{
    // Only bits 16 to 27 choose the extension; 0x170002 is masked to 0x170000 and gives "flac".
    switch (formatWord & 0x0FFF0000)
    {
    case 0x010000: // WAV
    case 0x0B0000: // W64
    case 0x130000: // WAVEX
    case 0x220000: // RF64
        return "wav";
    case 0x020000: return "aiff";
    case 0x030000: return "au";
    case 0x040000: return "raw";
    case 0x050000: return "paf";
    case 0x0C0000: // MAT4
    case 0x0D0000: // MAT5
        return "mat";
    case 0x160000: return "sd2";
    case 0x170000: return "flac";
    case 0x180000: return "caf";
    case 0x200000: return "ogg";
    case 0x0FF10000: // DSDIFF
        return "dff";
    case 0x0FF20000: // MP3
        return "mp3";
    default: return "invalid";
    }
}

wxString TargetExtensionForDsdType(int dsdFileType)
{
    if (dsdFileType == 1)
        return "dff";
    if (dsdFileType == 2)
        return "raw";
    return "invalid";
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    // Unsigned addition wraps, and the sum is smaller than a exactly when it did: the maximum plus
    // 1 gives 0.
    const uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<uint64_t>::max() : sum;
}

uint64_t SaturatingMul(uint64_t a, uint64_t b)
{
    // Dividing first detects the overflow before it happens; the test for zero protects the
    // division.
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
        return std::numeric_limits<uint64_t>::max();
    return a * b;
}

uint64_t TargetBitsPerSecond(int rate, float bitsPerSample)
{
    const float product = (float)rate * bitsPerSample;
    if (!(product > 0.0f)) // negative, zero or NaN
        return 0;
    // The literal is 2^64, the first value that does not fit. Converting such a float to uint64_t
    // would be undefined.
    if (product >= 18446744073709551616.0f)
        return std::numeric_limits<uint64_t>::max();
    return (uint64_t)product;
}

// Bytes are frames x bits per second x channels / (8 x rate), divided last so that rounding
// happens once. For 441000 frames at rate 44100, 705600 bits per second and 2 channels that is
// 1764000. A rate of zero or less gives the maximum.
uint64_t EstimateTargetFileSize(uint64_t frames, uint64_t bitsPerSecond, uint64_t channels, int rate)
{
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (rate <= 0)
        return kMax;
    __extension__ typedef unsigned __int128 u128;
    // frames x bits fits in 128 bits; the channel factor may not.
    u128 product = (u128)frames * bitsPerSecond;
    const u128 max128 = ~(u128)0;
    if (channels != 0 && product > max128 / channels)
        return kMax;
    product *= channels;
    const u128 size = product / ((u128)8 * (u128)rate);
    return size > (u128)kMax ? kMax : (uint64_t)size;
}

// Follows symbolic links, so a link and its file share an identity. On failure identity is left
// untouched.
bool GetFileIdentity(const wxString& path, std::pair<uint64_t, uint64_t>& identity)
{
    if (path.empty())
        return false;
    SrcMultiBytePath bytes;
    struct stat st;
    if (::stat(bytes.Convert(path), &st) != 0)
        return false;
    identity = std::make_pair((uint64_t)st.st_dev, (uint64_t)st.st_ino);
    return true;
}

// Builds the same lists as CheckTargetCollision, with lookups by key in place of scans.
void SrcTargetConflictLists::Add(const wxString& target, const wxString& source)
{
    if (!m_overwritten.count(target) && wxFileExists(target))
    {
        m_overwritten.insert(target);
        m_overwrites.Add(source);
        m_overwrites.Add(target);
    }
    // emplace keeps an entry that is already there and returns it, so the first source stays the
    // one that later collisions name.
    const auto first = m_firstSource.emplace(target, source);
    if (first.second)
        return;
    m_collisions.Add(first.first->second);
    m_collisions.Add(source);
    m_collisions.Add(target);
}

// A path that cannot be examined matches nothing, not even itself.
bool IsSameExistingFile(const wxString& a, const wxString& b)
{
    if (a.empty() || b.empty())
        return false;
    SrcMultiBytePath pathA, pathB;
    struct stat sa, sb;
    if (::stat(pathA.Convert(a), &sa) != 0 || ::stat(pathB.Convert(b), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
