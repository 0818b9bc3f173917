#pragma once
// A UserMessages that shows nothing and records every box it was asked for.

#include <QString>
#include <QStringList>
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

    QStringList Errors;
    std::vector<std::pair<QString, QString>> Messages; // text, caption
};

} // namespace morvane::test
