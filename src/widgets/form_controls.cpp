#include "widgets/form_controls.h"

#include <QFrame>
#include <QPushButton>

#include "mapdata/integer_text.h"

namespace morvane {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect bounds) {
    auto* button = MakeControl<QPushButton>(parent, name, bounds, caption);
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
