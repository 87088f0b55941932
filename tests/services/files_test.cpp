/*
 * Checks path splitting, number padding, whole-file loading and saving, deletion and folder
 * creation, plus the box shown for a missing file. The tests that touch the disk work in their own
 * TempDir and judge a save by loading the file back, so a refused save must also leave the old
 * bytes in place. Failure comes back as false or as a length of 0.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "services/files.h"
#include "services/messages.h"
#include "support/message_recorder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(Paths, SplitAndJoin)
{
    // The path functions share one signature, so a plain function pointer can drive them all; fn
    // only names the function in a failure message.
    struct Case {
        const char* fn;
        std::string (*f)(const std::string&);
        const char* in;
        const char* want;
    } cases[] = {
        {"GetPath", GetPath, "/picture.gi", "/"},
        {"GetPath", GetPath, "/a/b.gi", "/a"},
        {"GetPath", GetPath, "b.gi", ""},
        {"GetFileName", GetFileName, "/dir/", ""},
        {"GetFileName", GetFileName, "/dir/ship.hai", "ship.hai"},
        {"GetFileName", GetFileName, "ship.hai", "ship.hai"},
        {"GetFileTitle", GetFileTitle, "/dir/ship.hai", "ship"},
        {"GetFileTitle", GetFileTitle, "/dir/ship", "ship"},
        {"GetFileTitle", GetFileTitle, "/dir/a.b.c", "a.b"},
        {"GetFileExt", GetFileExt, "/my.folder/file", "folder/file"},
        {"GetFileExt", GetFileExt, "/dir/name.", ""},
        {"GetFileExt", GetFileExt, "/dir/name", ""},
        {"GetFileExt", GetFileExt, "/dir/x.GI", "GI"},
        {"FixPath", FixPath, "/a//b", "/a/b"},
        {"FixPath", FixPath, "/a///b", "/a//b"},
        {"FixPath", FixPath, "//a////b", "/a//b"},
    };
    // GetFileExt looks for a dot in the whole path, so one in a folder name counts:
    // "/my.folder/file" gives "folder/file". FixPath shortens each pair of slashes once and does
    // not rescan: three slashes become two, and four become two.
    for (const Case& c : cases)
        EXPECT_EQ(c.f(c.in), c.want) << c.fn << "(" << c.in << ")";
}

TEST(Paths, PkgAndZeroes)
{
    EXPECT_TRUE(IsPKGFile("/x/a.PKG"));
    EXPECT_TRUE(IsPKGFile("/x/a.pkg"));
    EXPECT_FALSE(IsPKGFile("/x/a.pkgx"));
    EXPECT_FALSE(IsPKGFile("/x/pkg"));
    // The width is a minimum: 1234 is not cut to three digits, and a width of 0 still gives one
    // digit.
    EXPECT_EQ(FormatZero(7, 3), "007");
    EXPECT_EQ(FormatZero(1234, 3), "1234");
    EXPECT_EQ(FormatZero(0, 0), "0");
}

TEST(Files, ExistsOnlyForRegularFilesTakenLiterally)
{
    TempDir dir;
    File_SaveBuf(dir / "a*b?", ByteBuf{1});
    EXPECT_TRUE(FileExists(dir / "a*b?"));
    // As a pattern "a*" would match the file just saved, so false shows that wildcards are not
    // expanded.
    EXPECT_FALSE(FileExists(dir / "a*"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir / "missing"));
}

TEST(Files, LoadAndSave)
{
    TempDir dir;
    ByteBuf buf = {9, 9};
    // A result of 0 stands for a missing file, an empty file and a folder alike, and the buffer
    // keeps its old bytes in each case.
    EXPECT_EQ(File_LoadBuf(dir / "missing", buf), 0);
    EXPECT_EQ(buf, (ByteBuf{9, 9}));
    std::ofstream(dir / "empty").close();
    EXPECT_EQ(File_LoadBuf(dir / "empty", buf), 0);
    EXPECT_EQ(File_LoadBuf(dir.path(), buf), 0);
    EXPECT_EQ(buf, (ByteBuf{9, 9}));

    ASSERT_TRUE(File_SaveBuf(dir / "f", ByteBuf(1000, 7)));
    // Saving 3 bytes over 1000 must leave no old tail. The two entries counted at the end are
    // "empty" and "f".
    ASSERT_TRUE(File_SaveBuf(dir / "f", ByteBuf{1, 2, 3}));
    EXPECT_EQ(File_LoadBuf(dir / "f", buf), 3);
    EXPECT_EQ(buf, (ByteBuf{1, 2, 3}));
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(Files, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    ASSERT_TRUE(File_SaveBuf(dir / "f", ByteBuf{1, 2, 3}));
    EXPECT_FALSE(File_SaveBuf(dir / "nofolder/f", ByteBuf{1}));
    EXPECT_FALSE(File_SaveBuf(dir.path(), ByteBuf{1}));
    // Without write permission on the folder, no entry can be created or renamed in it. The mode
    // is put back afterwards so that the folder's contents can be removed again.
    if (::geteuid() != 0) {  // root writes anywhere
        ::chmod(dir.path().c_str(), 0500);
        EXPECT_FALSE(File_SaveBuf(dir / "f", ByteBuf{4, 5}));
        ::chmod(dir.path().c_str(), 0700);
    }
    ByteBuf buf;
    EXPECT_EQ(File_LoadBuf(dir / "f", buf), 3);
    EXPECT_EQ(buf, (ByteBuf{1, 2, 3}));
}

TEST(Files, ReadOnlyFileIsRefusedAsAccessDenied)
{
    TempDir dir;
    ASSERT_TRUE(File_SaveBuf(dir / "f", ByteBuf{1, 2, 3}));
    ::chmod((dir / "f").c_str(), 0444);
    // Cleared so that the code checked below stems from this save and not from an earlier call.
    // The folder itself is writable, so the refusal has to come from the mode of the old file.
    errno = 0;
    EXPECT_FALSE(File_SaveBuf(dir / "f", ByteBuf{4}));
    EXPECT_EQ(FileErrorCode(errno), 70);  // "File access denied."
    ByteBuf buf;
    EXPECT_EQ(File_LoadBuf(dir / "f", buf), 3);
}

TEST(Files, SaveKeepsTheModeOfTheOldFile)
{
    TempDir dir;
    ASSERT_TRUE(File_SaveBuf(dir / "f", ByteBuf{1}));
    ::chmod((dir / "f").c_str(), 0640);
    ASSERT_TRUE(File_SaveBuf(dir / "f", ByteBuf{2}));
    struct stat st;
    ASSERT_EQ(::stat((dir / "f").c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Files, Delete)
{
    TempDir dir;
    // A file that is already absent counts as deleted.
    EXPECT_TRUE(File_Delete(dir / "missing"));
    File_SaveBuf(dir / "f", ByteBuf{1});
    EXPECT_TRUE(File_Delete(dir / "f"));
    EXPECT_FALSE(fs::exists(dir / "f"));
}

TEST(Files, MakeDir)
{
    TempDir dir;
    EXPECT_TRUE(MakeDir(dir / "x/y"));
    EXPECT_TRUE(fs::is_directory(dir / "x/y"));
    // Missing parent folders are created on the way, and a trailing or doubled slash adds no level
    // of its own.
    EXPECT_TRUE(MakeDir(dir / "p/q/"));
    EXPECT_TRUE(fs::is_directory(dir / "p/q"));
    EXPECT_TRUE(MakeDir(dir / "x/y"));  // already there
    EXPECT_TRUE(MakeDir(dir / "a//b"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));
    EXPECT_TRUE(MakeDir("/"));

    File_SaveBuf(dir / "file", ByteBuf{1});
    EXPECT_FALSE(MakeDir(dir / "file"));         // the last level is a file
    EXPECT_FALSE(MakeDir(dir / "file/sub"));     // a level in the way is a file
    EXPECT_TRUE(FileExists(dir / "file"));       // and is left alone
}

TEST(Messages, NotFoundIsACriticalErrorBox)
{
    MessageRecorder rec;
    Msg_NotFound("Brintex.dll");
    // Stops the test when nothing was recorded, since shown[0] would then index an empty list.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, "Brintex.dll not found.");
    EXPECT_EQ(rec.shown[0].title, "Error");
    EXPECT_EQ(rec.shown[0].icon, MsgIcon::Critical);
    EXPECT_EQ(rec.shown[0].buttons, MsgButtons::OK);
}
