/*
 * Checks how errno values and file error codes become message texts, and what the message
 * functions then show. Each table pairs an input with its expected result. Where a message is
 * shown, a MessageRecorder made before the call collects its text, title and icon for the checks
 * that follow.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "services/messages.h"
#include "support/message_recorder.h"

TEST(Messages, FileErrorCodesOfErrno)
{
    // Denied access, a device not ready, a busy file, a bad path and lack of room give 70, 71, 75,
    // 76 and 61. EINVAL and 0 have no code of their own and give 0.
    struct Case {
        int err;
        int32_t code;
    } cases[] = {{EACCES, 70}, {EPERM, 70},       {EROFS, 70},        {EIO, 71},    {ENXIO, 71},
                 {ENODEV, 71}, {ENOMEDIUM, 71},   {EBUSY, 75},        {ETXTBSY, 75}, {EISDIR, 75},
                 {ENOENT, 76}, {ENOTDIR, 76},     {ENAMETOOLONG, 76}, {ELOOP, 76},  {ENOSPC, 61},
                 {EFBIG, 61},  {EDQUOT, 61},      {EINVAL, 0},        {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FileErrorCode(c.err), c.code) << c.err;
}

TEST(Messages, FileErrorShowsTheKnownCodes)
{
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {{70, "File access denied."}, {71, "Drive not ready."}, {75, "File access denied."},
                 {76, "Invalid path."},       {61, "Disk full."},    {72, nullptr},         {73, nullptr},
                 {74, nullptr},               {0, nullptr}};
    for (const Case& c : cases) {
        MessageRecorder rec;
        EXPECT_EQ(Msg_FileError(c.code), c.text != nullptr) << c.code;
        // ASSERT ends the test when nothing was recorded, because shown[0] below would then be
        // read past the end.
        ASSERT_EQ(rec.shown.size(), c.text ? 1u : 0u) << c.code;
        if (c.text) {
            EXPECT_EQ(rec.shown[0].text, c.text);
            EXPECT_EQ(rec.shown[0].title, "Error");
            EXPECT_EQ(rec.shown[0].icon, MsgIcon::Critical);
        }
    }
}

TEST(Messages, AWriteWithoutRoomIsADiskFullEveryOtherFailureNoAccess)
{
    // FileErrorCode gives 0 for EINVAL and 0, but a write has a text for each row here, so even
    // those two become an access error.
    struct Case {
        int err;
        const char* text;
    } cases[] = {{ENOSPC, "Disk full."},          {EDQUOT, "Disk full."},          {EFBIG, "Disk full."},
                 {EACCES, "File access denied."}, {ENOENT, "File access denied."}, {EIO, "File access denied."},
                 {EINVAL, "File access denied."}, {0, "File access denied."}};
    for (const Case& c : cases) {
        EXPECT_EQ(WriteErrorText(c.err), c.text) << c.err;
        MessageRecorder rec;
        Msg_WriteError(c.err, "x.gi");
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].text, c.text);
        EXPECT_EQ(rec.shown[0].title, "x.gi");
        EXPECT_EQ(rec.shown[0].icon, MsgIcon::Critical);
    }
}

TEST(Messages, AReadThatCouldNotBeHeldSaysSo)
{
    // EFBIG means a file over 2 GB on reading, while the same errno on writing is a full disk.
    EXPECT_EQ(ReadErrorText(ENOMEM), "Not enough memory: the file does not fit in the memory left.");
    EXPECT_EQ(ReadErrorText(EFBIG), "The file is too large (over 2 GB).");
    for (const int err : {0, EACCES, ENOENT, EIO})
        EXPECT_EQ(ReadErrorText(err), "File access denied.") << err;
}
