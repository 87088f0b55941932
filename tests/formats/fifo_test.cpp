/*
 * Hands a named pipe without a writer to functions that read a file by name, and checks that each
 * comes back at once with its own form of an empty result.
 */
#include <gtest/gtest.h>

#include <functional>

#include "formats/dat.h"
#include "formats/filetype.h"
#include "formats/gi_decode.h"
#include "formats/pkg.h"
#include "formats/plugins.h"
#include "formats/win_read.h"
#include "platform/graphics/vxgf.h"
#include "services/files.h"
#include "services/sound.h"
#include "support/fifo.h"
#include "support/temp_dir.h"

// A pipe named like a data file: every reader gives "nothing read" at once, instead of
// waiting for a writer that never comes.
TEST(Fifo, EveryReaderByNameReturnsAtOnce)
{
    // Most cases look for a zero count, width or handle. GetFileType is expected to answer Sound
    // for the pipe, although the name ends in .gi.
    struct Case {
        const char* name;
        const char* file;
        std::function<bool(const std::string&)> nothingRead;
    } cases[] = {
        {"File_LoadBuf", "x.gi", [](const std::string& p) { ByteBuf b; return File_LoadBuf(p, b) == 0 && b.empty(); }},
        {"GetFileType", "x.gi", [](const std::string& p) { return GetFileType(p) == FileType::Sound; }},
        {"DAT_Open", "x.dat", [](const std::string& p) { return DAT_Open(p).Count == 0; }},
        {"GI_LoadFile", "x.gi", [](const std::string& p) { return GI_LoadFile(p).Width == 0; }},
        {"Plugin_OpenFile", "x.gi", [](const std::string& p) { return Plugin_OpenFile(p).Count == 0; }},
        {"WIN_ReadSoundFile", "x.wav", [](const std::string& p) { return WIN_ReadSoundFile(p).Count == 0; }},
        {"Sound_OpenFile", "x.wav", [](const std::string& p) { return Sound_OpenFile(p) == 0; }},
        {"VXGF_Read_PNG_File", "x.png", [](const std::string& p) { return VXGF_Read_PNG_File(p.c_str()) == 0; }},
        {"PKG_Open", "x.pkg",
         [](const std::string& p) {
             // The handle is closed but not looked at, so this case tests only that the call does
             // not wait.
             int32_t h = PKG_Open(p, true);
             PKG_Close(h);
             return true;
         }},
    };
    for (const Case& c : cases) {
        // Several cases use the name x.gi, so each gets a new folder and a pipe of its own.
        TempDir dir;
        const std::string path = dir / c.file;
        ASSERT_TRUE(MakeFifo(path));
        // The reader's answer comes back through this variable. It starts as false, so a reader
        // that gives no answer cannot pass the second check.
        bool nothing = false;
        EXPECT_TRUE(ReturnsAtOnce(path, [&] { nothing = c.nothingRead(path); })) << c.name << " waited on a pipe";
        EXPECT_TRUE(nothing) << c.name;
    }
}
