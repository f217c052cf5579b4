#pragma once
#include <memory>
#include <string>

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/string.h>

// One `.src` configuration document: flat key=value lines in the root group,
// kept in a wxFileConfig in memory.
//
// Reading is bounded (a file is read up to three times when its mode is
// unknown, so its size is capped) and writing goes to a temporary file in the
// same folder that then replaces the old file, so a failed save never
// destroys the configuration that was there. Values are never expanded
// (a "$" in a path stays), and numbers are written and parsed in the C locale.
// The text is UTF-8; bytes that are no valid UTF-8 (in file names) are read and
// written back as they are, as SrcMultiBytePath carries them.
// Result codes are those of the configurations (0, 2, 3, 4, 5 to 11).
class SrcConfigurationFile
{
public:
    enum
    {
        // Far more than a list of thousands of inputs needs.
        MAX_FILE_BYTES = 8 * 1024 * 1024
    };

    // An empty document.
    SrcConfigurationFile();
    ~SrcConfigurationFile();
    SrcConfigurationFile(const SrcConfigurationFile&) = delete;
    SrcConfigurationFile& operator=(const SrcConfigurationFile&) = delete;

    // Replaces the document by the file's: 0, or 2 when the path cannot be
    // converted, the file cannot be opened or read, is no regular file or is
    // larger than MAX_FILE_BYTES. The toolkit's own complaints about the text
    // are kept out of the log.
    int Read(const wxString& path);

    // The same from bytes in memory (2 only when they exceed MAX_FILE_BYTES).
    int Parse(const char* text, size_t size);
    // The document's text as it would be written; false when the toolkit fails.
    bool Serialize(std::string& text) const;

    // Writes the document to path: 0; 3 when no file can be created in the
    // path's folder; 4 when writing or replacing fails (the old file stays).
    int Write(const wxString& path) const;

    wxConfigBase& Config();

    // The four header keys.
    void WriteHeader(const wxString& module, const wxString& version);
    // 0, or 5 to 11 for the first header key that is missing or differs;
    // version receives the Version value (not compared).
    int CheckHeader(const wxString& module, wxString& version);

    // Typed values. A Read gives false when the key is missing or its text is
    // not a number that fits the type as a whole (surrounding blanks allowed);
    // the value is then unchanged. A Write gives false when the document
    // refuses the entry.
    static bool ReadText(wxConfigBase& config, const wxString& key, wxString& value);
    static bool ReadLong(wxConfigBase& config, const wxString& key, long& value);
    static bool ReadInt(wxConfigBase& config, const wxString& key, int& value);
    // Finite values only.
    static bool ReadDouble(wxConfigBase& config, const wxString& key, double& value);
    static bool WriteText(wxConfigBase& config, const wxString& key, const wxString& value);
    static bool WriteLong(wxConfigBase& config, const wxString& key, long value);
    static bool WriteBool(wxConfigBase& config, const wxString& key, bool value);
    // The shortest text that reads back as the same float ("0.5").
    static bool WriteFloat(wxConfigBase& config, const wxString& key, float value);

    // The first value the document refused, for RefusalText: its key and a reason that follows
    // "Key "K" in configuration file "P" ", e.g. "is missing". The readers above note theirs;
    // a key given twice is noted when the text is read. Other configurations are not noted.
    static void Refuse(wxConfigBase& config, const wxString& key, const char* reason);
    bool HasRefusal() const;
    // The message of the refusal, naming the key and the file.
    wxString RefusalText(const wxString& path) const;

    // Number parsing of the readers, exposed for the gain text.
    static bool ParseLong(const wxString& text, long& value);
    static bool ParseDouble(const wxString& text, double& value);

private:
    struct Document;
    std::unique_ptr<Document> m_config;
};
