#include "areatools/area_export_dialog.h"

namespace morvane {

TForm6::TForm6(StaticsStore& store, TDaten& settings, UserMessages& messages, QWidget* parent)
    : QDialog(parent), store_(store), settings_(settings), messages_(messages) {
    setWindowTitle("Area Export");
}

} // namespace morvane
