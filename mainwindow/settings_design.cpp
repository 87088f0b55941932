// The design rows of the settings page.
#include "mainwindow/settings_page.h"

void SettingsPage::Design(DesignTable& table) {}
