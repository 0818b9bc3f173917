#pragma once
// What the two area dialogs share: numeric edit fields read as integers and
// normalised when left, and the "exit" event of a field.

#include <QLineEdit>
#include <QObject>
#include <functional>

namespace morvane {

// Rewrites the field's text as its integer value (so "12a" becomes "0" and
// "-5" stays "-5"); the change fires the field's change handler.
void NormaliseInteger(QLineEdit* field);

// Runs a handler when the field loses the focus to another control of its
// window (not when the whole window loses it, as for a message box).
void OnFieldExit(QLineEdit* field, std::function<void()> handler);

} // namespace morvane
