#pragma once
// The program's dialogs: a fixed client area, a title bar with the close box
// only, centred each time they are shown. Enter presses the focused button and
// does nothing else (no button is a default button); Escape closes the dialog
// like its close box, unless the dialog is one that only its own buttons and
// the close box may close.

#include <QDialog>

namespace morvane {

class FixedDialog : public QDialog {
    Q_OBJECT
public:
    FixedDialog(const QString& caption, int width, int height, QWidget* parent);

    void SetEscapeCloses(bool closes) { escapeCloses_ = closes; }

protected:
    // Runs each time the dialog is shown, once it has been centred.
    virtual void OnShow() = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool escapeCloses_ = true;
};

} // namespace morvane
