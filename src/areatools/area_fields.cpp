/*
 * Gives the area dialogs integer normalisation of edit fields and a field exit event, built from
 * an event filter owned by the field.
 */
#include "areatools/area_fields.h"

#include <QEvent>
#include <QFocusEvent>

#include "widgets/form_controls.h"

namespace morvane {

namespace {

class ExitFilter : public QObject {
public:
    ExitFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to another window or to a popup is not an exit, so the handler does not
            // run while a message box or menu is up.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                handler_();
        }
        // Returning the base result lets the field still receive its own focus loss.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

} // namespace

void NormaliseInteger(QLineEdit* field) {
    field->setText(QString::number(IntegerOf(field->text())));
}

void OnFieldExit(QLineEdit* field, std::function<void()> handler) {
    // The filter's parent is the field, so the filter is deleted along with it.
    field->installEventFilter(new ExitFilter(field, std::move(handler)));
}

} // namespace morvane
