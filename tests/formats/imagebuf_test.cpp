/*
 * Checks the conversion between a DIB and an ImageBuf in both directions, the row arithmetic and
 * the vertical flip. Pixels take 4 bytes each in the buffer, also when the DIB had 24 bits a
 * pixel, and rows follow each other without padding. A test that makes a DIB frees it itself.
 */
#include <gtest/gtest.h>

#include "formats/imagebuf.h"
#include "platform/graphics/dib.h"

TEST(ImageBuf, FromDibOfA24BitPicture)
{
    HDIB d = Dib_New(3, 2, 24, DibPixels(24, 0x40));
    ImageBuf img = ImageBuf_FromDIB(d);
    EXPECT_EQ(img.Width, 3);
    EXPECT_EQ(img.Height, 2);
    // 3 x 2 pixels at 4 bytes each make 24.
    EXPECT_EQ(img.Buf.size(), 24u);
    EXPECT_EQ(img.StartX, 0);
    EXPECT_EQ(img.StartY, 0);
    EXPECT_TRUE(img.FormatName.empty());
    EXPECT_EQ(img.PaletteSize, 0);
    VXGF_DIB_Free(d);
}

TEST(ImageBuf, EmptyDibGivesEmptyImage)
{
    ImageBuf img = ImageBuf_FromDIB(0);
    EXPECT_EQ(img.Width, 0);
    EXPECT_EQ(img.Height, 0);
    EXPECT_TRUE(img.Buf.empty());
    // Handle 0 stands for no picture in both directions.
    EXPECT_EQ(ImageBuf_ToDIB(img), 0);
}

TEST(ImageBuf, RoundTripThroughDib)
{
    ImageBuf img;
    img.Width = 2;
    img.Height = 3;
    for (int i = 0; i < 24; ++i)
        img.Buf.push_back(static_cast<uint8_t>(i * 7));
    HDIB d = ImageBuf_ToDIB(img);
    ASSERT_NE(d, 0);
    ImageBuf back = ImageBuf_FromDIB(d);
    EXPECT_EQ(back.Width, 2);
    EXPECT_EQ(back.Height, 3);
    EXPECT_EQ(back.Buf, img.Buf);
    VXGF_DIB_Free(d);
}

TEST(ImageBuf, StrideAndRows)
{
    ImageBuf img;
    img.Width = 5;
    EXPECT_EQ(ImageBuf_Stride(img), 20);
    EXPECT_EQ(ImageBuf_RowOffset(img, 3), 60);
}

TEST(ImageBuf, FlipV)
{
    ImageBuf img;
    img.Width = 1;
    img.Height = 3;
    // The first row ends in a 1, so a flip that also turned the bytes within a row would show.
    img.Buf = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    const auto original = img.Buf;
    ImageBuf_FlipV(img);
    EXPECT_EQ(img.Buf, (std::vector<uint8_t>{2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 1}));
    ImageBuf_FlipV(img);
    EXPECT_EQ(img.Buf, original);

    ImageBuf row;
    row.Width = 2;
    row.Height = 1;
    row.Buf = {1, 2, 3, 4, 5, 6, 7, 8};
    ImageBuf_FlipV(row);
    EXPECT_EQ(row.Buf, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // A height without a width: there are no bytes to swap.
    ImageBuf none;
    none.Height = 4;
    ImageBuf_FlipV(none);
    EXPECT_TRUE(none.Buf.empty());
}
