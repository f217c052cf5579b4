#pragma once
#include <wx/string.h>

// What may stand in a folder path or a file name. The same set on every platform: the characters
// Windows forbids in names plus "/" and NUL, so a name or postfix can never climb out of its
// destination folder and saved configurations stay portable.

// Characters forbidden in a folder path: the file-name set less the separators "\" and "/" and
// less ":" (drive letters), that is * ? " < > | and NUL.
extern const wxString ForbiddenPathChars;

// * ? \ / : " < > | and NUL.
extern const wxString ForbiddenFileNameChars;

// True when the path holds no character of ForbiddenPathChars. Only tests.
bool SrcIsValidPath(const wxString& path);

// True when the name holds no character of ForbiddenFileNameChars, so no separator and no colon.
bool SrcIsValidFileName(const wxString& name);

// True when the text holds a control character (U+0000 to U+001F, U+007F to U+009F): a line feed
// or an escape in a postfix or destination would end up in every target name.
bool SrcHoldsControlChars(const wxString& text);

// Gives the path the extension (without its point), in place. An extension that equals the wanted
// one but for case is kept as it is; an empty extension removes the extension and its point.
void SrcForceExtension(wxString& path, const wxString& extension);

// A path as log lines show it: the bytes it names, with control bytes and bytes that are no
// valid UTF-8 as "\xNN", so that no name can act on a terminal or split a line.
wxString SrcShownPath(const wxString& path);
