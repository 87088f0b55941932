#include "mainwindow/settings_page.h"

#include "controls/file_list.h"
#include "mainwindow/frm_main.h"
#include "services/files.h"
#include "services/options.h"

void SettingsPage::Bind() {}

void SettingsPage::Settings_Load()
{
    m_bLoadingSettings = true;
    const std::string& path = f.OptionsPath();
    if (FileExists(path)) {
        g_Options = Options_Load(path);
    } else {
        g_Options = OptionsData{};
        g_Options.BackColor1 = 0xEDE9EB;
        g_Options.SoundVolume = 100;
        Options_Save(path, g_Options);
    }
    f.lstFiles->SetPath(g_Options.Dir);
    m_bLoadingSettings = false;
}
