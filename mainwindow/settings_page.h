// The settings page.
#pragma once

#include "mainwindow/page.h"

class SettingsPage : public Page {
public:
    explicit SettingsPage(frmMain& form) : Page(form, 8) {}

    void Design(DesignTable& table) override;
    void Bind() override;

    // Start-up: Options.ini (created with the defaults when missing) into g_Options
    // and the controls; the browser opens the folder Dir.
    void Settings_Load();

    bool m_bLoadingSettings = false;
};
