/*
 * Builds a window's controls: a button that Enter presses like a click while it has the focus, a
 * raised panel, and the reading of a typed whole number.
 */
#include "widgets/form_controls.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

#include "mapdata/integer_text.h"

namespace morvane {

namespace {

class FormButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only Return and Enter are handled here; every other key keeps the button's usual
        // behaviour, Space included.
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QPushButton::keyPressEvent(event);
            return;
        }
        // Accepted even on repeats, so Enter never travels on to the parent window.
        event->accept();
        // A held key presses once, not again with every repeat.
        if (!event->isAutoRepeat())
            click();
    }
};

} // namespace

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect bounds) {
    auto* button = MakeControl<FormButton>(parent, name, bounds, caption);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QFrame* MakePanel(QWidget* parent, const char* name, QRect bounds) {
    auto* panel = MakeControl<QFrame>(parent, name, bounds);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

int32_t IntegerOf(const QString& text) {
    return IntegerOr(text.toStdString(), 0);
}

} // namespace morvane
