#pragma once
// The objects the program creates at start-up, in the order they come to
// life: the main window, the options dialog, the settings store, the filter
// dialog, the area cleaner, the area export dialog, the about box and the map
// window. They live until the program ends and reach each other only through
// the references handed over here.

#include "areatools/area_cleaner_dialog.h"
#include "areatools/area_export_dialog.h"
#include "dialogs/about_box.h"
#include "dialogs/options_dialog.h"
#include "mainwindow/filter_dialog.h"
#include "mainwindow/main_window.h"
#include "mapdata/settings_store.h"
#include "overview/map_window.h"

namespace morvane {

// The look the windows' bounds were laid out for: Qt's "Windows" style and an
// 8-point sans serif with narrow metrics where one is installed.
void ApplyClassicLook();

class TApplicationForms {
public:
    // Takes the current directory for the settings store.
    explicit TApplicationForms(UserMessages& messages);
    TApplicationForms(const TApplicationForms&) = delete;
    TApplicationForms& operator=(const TApplicationForms&) = delete;

    // Members are created in this order. Form1 and Form2 are handed the
    // settings store before it exists; neither touches it while it is being
    // built, only from its handlers later.
    TForm1 Form1;
    TForm2 Form2;
    TDaten Daten;
    TForm4 Form4;
    TForm5 Form5;
    TForm6 Form6;
    TForm7 Form7;
    // Opened with Ctrl+M from the main window.
    TMapWindow MapWindow;
};

// The map window follows the main window: Ctrl+M opens it, it outlines the
// block of the position fields and is drawn again after a Load; a click on it
// fills the position fields and runs "Search"; its "Options" opens the dialog.
void ConnectMapWindow(TForm1& main, TMapWindow& map);

} // namespace morvane
