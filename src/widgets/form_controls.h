#pragma once
// Building a window's controls the one way: each control's object name is its
// name in the code (tests and screenshots find it by that), and its bounds are
// left, top, width and height inside its parent.

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <utility>

class QFrame;
class QPushButton;

namespace morvane {

// A control made with the given constructor arguments (its caption or text,
// if any), the parent last.
template <class Control, class... Arguments>
Control* MakeControl(QWidget* parent, const char* name, QRect bounds, Arguments&&... arguments) {
    auto* control = new Control(std::forward<Arguments>(arguments)..., parent);
    control->setObjectName(name);
    control->setGeometry(bounds);
    return control;
}

// A button that is never a default or cancel button; with the focus, Enter
// presses it as Space does.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect bounds);

// A raised panel.
QFrame* MakePanel(QWidget* parent, const char* name, QRect bounds);

// The value of a typed number; 0 when the text is not a whole number.
int32_t IntegerOf(const QString& text);

} // namespace morvane
