#pragma once
// A UserMessages that shows nothing and records every box it was asked for.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "widgets/user_messages.h"

namespace morvane::test {

class RecordingMessages : public UserMessages {
public:
    void ShowError(const QString& text) override { Errors << text; }
    void ShowMessage(const QString& text, const QString& caption) override {
        Messages.emplace_back(text, caption);
    }
    SaveAnswer AskToSave(const QString& text) override {
        Questions << text;
        if (OnQuestion)
            OnQuestion();
        return Answer;
    }

    // Answers every yes-or-no question with YesNoAnswer and records it.
    bool AskYesNo(const QString& text, const QString& caption) override {
        YesNoQuestions.emplace_back(text, caption);
        return YesNoAnswer;
    }

    QStringList Errors;
    std::vector<std::pair<QString, QString>> Messages; // text, caption
    QStringList Questions;
    SaveAnswer Answer = SaveAnswer::Cancel;                  // what every question is answered
    std::function<void()> OnQuestion;                        // runs while the question is open
    std::vector<std::pair<QString, QString>> YesNoQuestions; // text, caption
    bool YesNoAnswer = true;
};

} // namespace morvane::test
