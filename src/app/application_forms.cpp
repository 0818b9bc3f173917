/*
 * Builds the program's windows and ties the map window to the main window. ApplyClassicLook sets
 * the style and font on the QApplication. The TApplicationForms constructor creates the dialogs
 * around the shared settings store and the main window's statics store, and hands the dialogs to
 * the main window. It then calls ConnectMapWindow, which links the position fields, Load, Options,
 * the map's cell clicks and the store's change listener.
 */
#include "app/application_forms.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>

namespace morvane {

void ApplyClassicLook() {
    // The style is set only when Qt can create it; otherwise the current style stays.
    if (QStyle* style = QStyleFactory::create("Windows"))
        QApplication::setStyle(style);
    QFont font = QApplication::font();
    // The families are tried in order, with the application's current family as the last fallback.
    font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                      "Nimbus Sans", font.family()});
    font.setPointSize(8);
    QApplication::setFont(font);
}

TApplicationForms::TApplicationForms(UserMessages& messages)
    : Form1(Daten, messages), Form2(Daten, messages, &Form1), Daten(),
      Form4(Daten, messages, &Form1), Form5(Form1.Store(), Daten, messages, &Form1),
      Form6(Form1.Store(), Daten, messages, &Form1), Form7(&Form1),
      MapWindow(Form1.Store(), Daten, messages, &Form1) {
    Form1.ConnectDialogs(&Form2, &Form4, &Form5, &Form6, &Form7);
    ConnectMapWindow(Form1, MapWindow);
}

void ConnectMapWindow(TForm1& main, TMapWindow& map) {
    // The lambda holds both windows by reference.
    auto position = [&main, &map] { map.SetPosition(main.Edit1->text(), main.Edit2->text()); };
    QObject::connect(main.Edit1, &QLineEdit::textChanged, &map, position);
    QObject::connect(main.Edit2, &QLineEdit::textChanged, &map, position);
    // Run once now, so the map starts on the fields' current position.
    position();
    // The fields show the stored position without a change signal: the map
    // reads them again as it opens.
    QObject::connect(&main, &TForm1::MapRequested, &map, position);
    QObject::connect(&main, &TForm1::MapRequested, &map, &TMapWindow::ShowMap);
    // After Load's own handler, which was connected first.
    QObject::connect(main.Button20, &QPushButton::clicked, &map, &TMapWindow::StaticsReloaded);
    QObject::connect(&map, &TMapWindow::CellChosen, &main, [&main](uint32_t x, uint32_t y) {
        main.Edit1->setText(QString::number(x));
        main.Edit2->setText(QString::number(y));
        // Clicking Button2 runs the main window's search with the position just written.
        main.Button2->click();
    });
    // Every edit, undo and redo names the blocks it changed: just those are drawn again.
    main.Store().SetBlocksChangedListener(
        [&map](std::span<const uint32_t> blocks) { map.BlocksChanged(blocks); });
    // Clears the listener when the map is destroyed, so the store stops calling into it.
    QObject::connect(&map, &QObject::destroyed, &main,
                     [&main] { main.Store().SetBlocksChangedListener({}); });
    QObject::connect(&map, &TMapWindow::OptionsRequested, &main, [&main, &map] {
        // Opens the options dialog through the main window's button, then shows the map again.
        main.Button5->click();
        map.ShowMap();
    });
}

} // namespace morvane
