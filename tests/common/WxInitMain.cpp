#include <gtest/gtest.h>

#include <wx/init.h>

// The settings store needs the toolkit initialised, as in the program; no display is involved.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    return RUN_ALL_TESTS();
}
