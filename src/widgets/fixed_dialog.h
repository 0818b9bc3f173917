#pragma once
// The program's dialogs: a fixed client area, a title bar with the close box
// only, centred each time they are shown, and closed only by their own buttons
// or the close box (Escape and Enter do nothing).

#include <QDialog>

namespace morvane {

class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(const QString& caption, int width, int height, QWidget* parent);

protected:
    // Runs each time the dialog is shown, once it has been centred.
    virtual void OnShow() = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace morvane
