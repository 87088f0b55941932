// The main-window fixture: the real frmMain in a temporary home (HOME, the XDG
// folders and the program folder all inside it, nothing written into the build
// folder), with the dialog and message recorders, the manual clock and pointer of
// the widget tests, a notification area that records, and lookup of controls by name.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>

#include "controls/file_list.h"
#include "mainwindow/frm_main.h"
#include "platform/ui/colors.h"
#include "platform/ui/input.h"
#include "platform/ui/timers.h"
#include "platform/ui/yield.h"
#include "services/options.h"
#include "services/work.h"
#include "services/ui/tray_icon.h"
#include "support/dialog_recorder.h"
#include "support/message_recorder.h"
#include "support/render_png.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/ui_test_env.h"

class RecordingTray : public TrayBackend {
public:
    bool available = true;
    bool shown = false;
    std::string tip;
    std::function<void()> activated;
    bool Available() override { return available; }
    bool Show(const QIcon&, const std::string& t, std::function<void()> a) override
    {
        shown = true;
        tip = t;
        activated = std::move(a);
        return true;
    }
    void Hide() override { shown = false; }
};

class MainWindowTest : public UiTest {
protected:
    MainWindowTest()
        : home_("HOME", root.path()),
          config_("XDG_CONFIG_HOME", root / "config"),
          data_("XDG_DATA_HOME", root / "data")
    {
        std::filesystem::create_directories(programDir());
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(machine / "proc");
        SetTrayBackend(&tray);
        WriteMemInfo(8ull << 30, 4ull << 30);
    }

    ~MainWindowTest() override
    {
        Close();
        SetTrayBackend(nullptr);
        Memory_SetRoot("");
        g_Options = OptionsData{};
        g_bAbort = false;
    }

    std::string programDir() const { return root / "program"; }
    std::string memInfoPath() const { return machine / "proc/meminfo"; }
    std::string optionsPath() const { return programDir() + "/Options.ini"; }

    // The /proc/meminfo the memory gauge and the frames' budget read (the machine's root has
    // no control group or limit).
    void WriteMemInfo(uint64_t totalBytes, uint64_t availBytes)
    {
        std::ofstream out(memInfoPath(), std::ios::trunc);
        out << "MemTotal:       " << totalBytes / 1024 << " kB\n"
            << "MemFree:        " << availBytes / 1024 << " kB\n"
            << "MemAvailable:   " << availBytes / 1024 << " kB\n";
    }

    // Makes the window and runs its start-up, as the program does.
    frmMain& Start(const std::string& commandLine = "", const std::string& workingDir = "")
    {
        StartInfo info;
        info.programDir = programDir();
        info.commandLine = commandLine;
        info.workingDir = workingDir.empty() ? root.path() : workingDir;
        info.sound = false;
        // A shut-down before leaves the abort request set.
        g_bAbort = false;
        window = std::make_unique<frmMain>(info);
        Memory_SetRoot(machine.path());
        window->SetActiveOverride(true);
        window->Form_Load();
        return *window;
    }

    // Closes the window as the close button does; false when it stayed open.
    bool Close()
    {
        if (!window)
            return true;
        window->close();
        QApplication::processEvents();
        if (!window->Unloaded())
            return false;
        window.reset();
        return true;
    }

    frmMain& f() { return *window; }

    template <class T>
    T& C(const std::string& name, int index = -1)
    {
        T* control = window->Find<T>(name, index);
        EXPECT_NE(control, nullptr) << Design_Key(name, index);
        return *control;
    }

    // A left click with the manual pointer at a point of the control (its centre by
    // default), as the user makes it: press, release, then the events it raised.
    static void ClickOn(QWidget& control, std::optional<QPoint> at = std::nullopt)
    {
        const QPoint local = at.value_or(QPoint(control.width() / 2, control.height() / 2));
        Pointer_Move(control.mapToGlobal(local));
        Pointer_Press(vbLeftButton);
        Pointer_Release(vbLeftButton);
        QApplication::processEvents();
    }

    // Moves the manual clock, running the timers that fall due.
    static void Advance(uint32_t ms) { Clock_Advance(ms); }

    // --- What a picture of the window shows (Snapshot(f(), ...)) ---------------------
    QPoint At(const QWidget& control, QPoint local = {}) const { return control.mapTo(window.get(), local); }
    static uint32_t Rgb(const QImage& shot, QPoint at) { return shot.pixel(at) & 0xFFFFFF; }
    // The colour a pixel shows for a 0x00BBGGRR or system colour.
    static uint32_t Rgb(uint32_t colour) { return ToQRgb(TranslateColor(colour)) & 0xFFFFFF; }
    QImage Area(const QImage& shot, const QWidget& control) const
    {
        return shot.copy(QRect(At(control), control.size())).convertToFormat(QImage::Format_RGB32);
    }
    // The control shows as it draws itself: nothing over it, nothing of it cut.
    bool ShowsWhole(const QImage& shot, QWidget& control) const
    {
        return Area(shot, control) == Rendered(control).convertToFormat(QImage::Format_RGB32);
    }
    // The dark pixels (text, lines) of a rectangle of a control.
    int Ink(const QImage& shot, const QWidget& control, QRect area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(shot.pixel(At(control, QPoint(x, y)))) < 96;
        return n;
    }
    // The list's current row has its frame in the list's selection colour.
    bool CurrentRowFramed(const QImage& shot, const FileListBox& list) const
    {
        const int y = kFileListRowHeight * (list.ListIndex() - list.TopIndex()) + 1;
        return Rgb(shot, At(list, QPoint(1, y))) == Rgb(list.SelectionColor()) &&
               Rgb(shot, At(list, QPoint(list.width() / 2, y + kFileListRowHeight - 1))) == Rgb(list.SelectionColor());
    }

    TempDir root;
    // The /proc and /sys the memory readers see.
    TempDir machine;
    RecordingTray tray;
    MessageRecorder messages;
    DialogRecorder dialogs;
    std::unique_ptr<frmMain> window;

private:
    ScopedEnv home_, config_, data_;
};
