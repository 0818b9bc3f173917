#include "widgets/fixed_dialog.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>

namespace morvane {

FixedDialog::FixedDialog(const QString& caption, int width, int height, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(width, height);
}

void FixedDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // the window system showing it again, not the program
    // The client area is placed, not the frame: a window manager's frame is
    // not known before the first showing, and a frame position given after
    // it is taken as the client's, moving the dialog down by the title bar.
    if (QScreen* place = screen())
        setGeometry(QRect(place->availableGeometry().center() - rect().center(), size()));
    OnShow();
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Escape && !escapeCloses_) || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace morvane
