#pragma once
// Following the keyboard's Tab order through a window's controls.

#include <QWidget>

namespace morvane::test {

// The next control that the Tab key reaches.
inline QWidget* NextTabStop(QWidget* widget) {
    do
        widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
}

} // namespace morvane::test
