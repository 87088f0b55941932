/*
 * Checks that embedded data and pictures are found by name, and that an unknown name gives empty
 * data and a null picture.
 */
#include <gtest/gtest.h>

#include "resources/resources.h"
#include "support/ui_test_env.h"

TEST(Resources, EmbeddedPictureLoadsByName)
{
    TestApp();
    const Picture picture = LoadResPicture("NULL");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 16);
    EXPECT_EQ(picture->height(), 16);
    EXPECT_FALSE(LoadResData("NULL").empty());
    EXPECT_TRUE(LoadResData("NO_SUCH_PICTURE").empty());
    EXPECT_FALSE(LoadResPicture("NO_SUCH_PICTURE"));
}
