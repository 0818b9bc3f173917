/*
 * Shows the real message boxes modally, each parented to the active window and running its own
 * event loop through exec until the user answers; the two questions map the box's buttons to the
 * interface's answers.
 */
#include "widgets/user_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace morvane {

void QtUserMessages::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void QtUserMessages::ShowMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

SaveAnswer QtUserMessages::AskToSave(const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Any result but Save or Discard, Escape or closing the box included, counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

bool QtUserMessages::AskYesNo(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Only an explicit Yes returns true; Escape and closing both give No.
    return box.exec() == QMessageBox::Yes;
}

} // namespace morvane
