#pragma once
// Message boxes and the application's error box, behind one small interface so
// that tests can replace them and nothing ever blocks a test run.

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace morvane {

// The answers to the question before unsaved work would be dropped.
enum class SaveAnswer { Save, Discard, Cancel };

class UserMessages {
public:
    virtual ~UserMessages() = default;
    // The application's standard error box: the error's text, an OK button.
    virtual void ShowError(const QString& text) = 0;
    // A message box with the given text and caption, an OK button only, no icon.
    virtual void ShowMessage(const QString& text, const QString& caption) = 0;
    // The question before unsaved work would be dropped: Save (the default),
    // Discard and Cancel (Escape).
    virtual SaveAnswer AskToSave(const QString& text) = 0;
    // A question with Yes and No (No the default, Escape answers No); true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& caption) = 0;
};

// Appends one plain line to the main window's status log: how the dialogs
// say what they did.
using StatusLog = std::function<void(const QString& line)>;

// The real boxes, shown modally over the active window.
class QtUserMessages : public UserMessages {
public:
    void ShowError(const QString& text) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    SaveAnswer AskToSave(const QString& text) override;
    bool AskYesNo(const QString& text, const QString& caption) override;
};

// Runs an event handler; an error that escapes it goes to the error box and the
// program keeps running with the state the handler had reached. Returns false
// when the handler failed.
template <class Handler> bool RunHandler(UserMessages& messages, Handler&& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        messages.ShowError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

// A slot that runs form->handler() through RunHandler.
template <class Form> auto Guarded(UserMessages& messages, Form* form, void (Form::*handler)()) {
    return [&messages, form, handler] {
        RunHandler(messages, [form, handler] { (form->*handler)(); });
    };
}

} // namespace morvane
