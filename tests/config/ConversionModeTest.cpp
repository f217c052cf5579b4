// The text form of a mode is what .src files, settings keys and log lines hold: exact, both ways.
#include <gtest/gtest.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionMode.h"

TEST(ConversionMode, NamesBothWaysAndNothingElse)
{
    const SrcConfigurationP2P p2p;
    const SrcConfigurationP2D p2d;
    const SrcConfigurationD2P d2p;
    const struct
    {
        SrcConversionMode mode;
        const char* name;
        const SrcConfiguration& configuration;
    } modes[] = {{SRC_MODE_P2P, "P2P", p2p}, {SRC_MODE_P2D, "P2D", p2d}, {SRC_MODE_D2P, "D2P", d2p}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.name);
        EXPECT_STREQ(SrcModeName(m.mode), m.name);
        EXPECT_EQ(m.configuration.GetModuleName(), m.name);
        SrcConversionMode back = static_cast<SrcConversionMode>(-1);
        ASSERT_TRUE(SrcModeFromName(m.name, back));
        EXPECT_EQ(back, m.mode);
    }
    for (int none : {-1, 3, 100})
        EXPECT_STREQ(SrcModeName(none), "") << none;
    for (const char* text : {"", "p2p", "P2P ", "PDP", "P2"})
    {
        SrcConversionMode kept = SRC_MODE_D2P;
        EXPECT_FALSE(SrcModeFromName(text, kept)) << text;
        EXPECT_EQ(kept, SRC_MODE_D2P) << text;
    }
}
