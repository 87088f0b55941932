/*
 * Checks that the XDG variables are honoured when absolute, that an empty or relative one falls
 * back to a folder under HOME, and that ProgramPath ends in the name of this test binary.
 */
#include <gtest/gtest.h>

#include "services/files.h"
#include "services/places.h"
#include "support/scoped_env.h"

TEST(Places, XdgFoldersFallBackToTheHomeFolder)
{
    ScopedEnv home("HOME", "/home/u");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(Xdg_ConfigHome(), "/cfg");
        EXPECT_EQ(AppConfigDir(), "/cfg/tarnwick");
        EXPECT_EQ(Xdg_DataHome(), "/home/u/.local/share");
    }
    ScopedEnv config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(Xdg_ConfigHome(), "/home/u/.config");
}

TEST(Places, ProgramPathNamesTheRunningProgram)
{
    EXPECT_EQ(GetFileName(ProgramPath()), "test_services");
}
