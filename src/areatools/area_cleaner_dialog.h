#pragma once
// The "Area Cleaner" dialog.

#include <QDialog>

#include "mainwindow/user_messages.h"
#include "mapdata/settings_store.h"
#include "mapdata/statics_store.h"

namespace morvane {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(StaticsStore& store, TDaten& settings, UserMessages& messages,
           QWidget* parent = nullptr);

private:
    StaticsStore& store_;
    TDaten& settings_;
    UserMessages& messages_;
};

} // namespace morvane
