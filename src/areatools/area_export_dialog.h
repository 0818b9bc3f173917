#pragma once
// The "Area Export" dialog.

#include <QDialog>

#include "mainwindow/user_messages.h"
#include "mapdata/settings_store.h"
#include "mapdata/statics_store.h"

namespace morvane {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(StaticsStore& store, TDaten& settings, UserMessages& messages,
           QWidget* parent = nullptr);

private:
    StaticsStore& store_;
    TDaten& settings_;
    UserMessages& messages_;
};

} // namespace morvane
