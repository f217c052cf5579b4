#pragma once
#include <wx/string.h>

// Why a target cannot be written under its final name, checked before a run starts.
enum
{
    SRC_TARGET_PATH_OK = 0,
    SRC_TARGET_PATH_NOT_REGULAR = 1, // a pipe, socket or device stands at the name
    SRC_TARGET_PATH_TOO_LONG = 2,    // the name, its temporary name or its folder is too long
};

// A target may be absent, a regular file or a link to one, or /dev/null (a folder is left to
// its job, which fails without blocking). Its name and every
// folder name on its path must fit the file system's name length (asked of the nearest folder
// that exists), and the path and the temporary name beside it must fit the path length.
int SrcCheckTargetPath(const wxString& target);
