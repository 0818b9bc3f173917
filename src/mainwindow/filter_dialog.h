#pragma once
// The filter dialog: the filter file's entries, with "Remove" and "OK"; and
// the two helpers that move entries between a list box and the file's lines.

#include "widgets/fixed_dialog.h"
#include <string>
#include <vector>

#include "widgets/user_messages.h"
#include "mapdata/settings_store.h"

class QListWidget;
class QPushButton;

namespace morvane {

// Replaces the list's items by the entries. Each item keeps its entry's bytes
// as stored, so they are written back unchanged.
void SetFilterEntries(QListWidget& list, const std::vector<std::string>& entries);
// The entries of the list, in list order, as bytes.
std::vector<std::string> FilterEntries(const QListWidget& list);
// The filter file beside the settings file.
std::string FilterFilePath(const TDaten& settings);
// Loads the filter file into the list; a missing file leaves the list as it is.
void LoadFilterList(QListWidget& list, const TDaten& settings);

class TForm4 : public FixedDialog {
    Q_OBJECT
public:
    TForm4(TDaten& settings, UserMessages& messages, QWidget* parent = nullptr);

    QListWidget* ListBox1;
    QPushButton* Button1; // "Remove"
    QPushButton* Button3; // "OK"

    void FormActivate();
    void Button1Click();
    void Button3Click();

protected:
    void OnShow() override;

private:
    TDaten& settings_;
    UserMessages& messages_;
};

} // namespace morvane
