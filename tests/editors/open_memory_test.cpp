// Files larger than the memory left, opened by the editors: each open says so and keeps what is open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "editor_fixture.h"
#include "mainwindow/dat_editor_page.h"

namespace {

class OpenMemoryTest : public EditorTest {};

TEST_F(OpenMemoryTest, AFileLargerThanTheMemoryLeftIsToldByEveryOpen)
{
    Start();
    // 64 MiB left; the files are 128 MiB (sparse).
    WriteMemInfo(8ull << 30, 64ull << 20);
    const struct {
        const char* name;
        uint8_t head[4];
        std::function<void(frmMain&)> open;
    } cases[] = {
        {"a.gi", {'g', 'i', 0, 0}, [](frmMain& w) { w.gicr.cmdGICR_OpenGI_Click(); }},
        {"a.gai", {'g', 'a', 'i', 0}, [](frmMain& w) { w.gaicr.cmdGAICR_OpenGAI_Click(); }},
        {"a.hai", {0x20, 0x04, 0x21, 0x04}, [](frmMain& w) { w.haicr.cmdHAICR_OpenHAI_Click(); }},
        {"a.dat", {0, 0, 0, 0}, [](frmMain& w) { w.dat.cmdDAT_Open_Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root / c.name;
        SaveBytes(path, Bytes(c.head, c.head + 4));
        ASSERT_EQ(::truncate(path.c_str(), 128 << 20), 0);
        messages.shown.clear();
        dialogs.openAnswer = {path};
        c.open(f());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Not enough memory: the file does not fit in the memory left.");
        EXPECT_EQ(messages.shown[0].title, "Error");
    }
}

}  // namespace
