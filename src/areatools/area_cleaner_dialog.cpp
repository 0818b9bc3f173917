#include "areatools/area_cleaner_dialog.h"

namespace morvane {

TForm5::TForm5(StaticsStore& store, TDaten& settings, UserMessages& messages, QWidget* parent)
    : QDialog(parent), store_(store), settings_(settings), messages_(messages) {
    setWindowTitle("Area Cleaner");
}

} // namespace morvane
