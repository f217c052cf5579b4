#pragma once
#include <wx/bitmap.h>
#include <wx/string.h>

class wxSplashScreen;

// The splash image: the PNG file at path. False when it cannot be loaded (an empty path included).
bool SrcLoadSplashImage(const wxString& path, wxBitmap& image);

// Shows image centred on the screen, without border and on top, with no parent; it closes and
// deletes itself after milliseconds. Returns once it has been drawn (two seconds at most); null
// when a splash of a shorter time has gone already.
wxSplashScreen* SrcShowSplash(const wxBitmap& image, int milliseconds);
