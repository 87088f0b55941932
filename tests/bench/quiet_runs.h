// What the archive benchmarks share: the packer's and the unpacker's runs without a page
// (no log, no label, no yields), and the real main window in a home of its own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "mainwindow/frm_main.h"
#include "mainwindow/pack_run.h"
#include "mainwindow/unpack_run.h"

class QuietPackHost : public PackHost {
public:
    void Log(const std::string&) override {}
    void SetWorkLabel(const std::string&) override {}
    void Yield() override {}
    bool WaitWhilePaused() override { return true; }
    bool Aborted() override { return false; }
    bool StoreOnly() override { return false; }
    void ShowError(const std::string&) override {}
    void Beep() override {}
};

class QuietUnpackHost : public UnpackHost {
public:
    void Log(const std::string&) override {}
    void ShowWork(const std::string&) override {}
    void Yield() override {}
    bool WaitWhilePaused() override { return true; }
    bool Stopped() override { return false; }
    void ShowError(const std::string&) override {}
    void Beep() override {}
    bool AcceptsFolder(const std::string& folder) override { return folder.starts_with('/'); }
};

// The main window after its start-up, its home, settings and program folder inside dir.
inline std::unique_ptr<frmMain> BenchWindow(const std::string& dir)
{
    std::filesystem::create_directories(dir + "/home/program");
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir + "/home/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/home/data").c_str(), 1);
    StartInfo info;
    info.programDir = dir + "/home/program";
    info.workingDir = dir;
    info.sound = false;
    auto window = std::make_unique<frmMain>(info);
    window->Form_Load();
    return window;
}
