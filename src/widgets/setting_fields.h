#pragma once
// Settings shown in a window's fields. A value the file holds is shown without
// being written back, so the file keeps the user's bytes until the user edits
// the field; a key the file lacks is written as the field shows it.
//
// The settings file holds bytes, and paths in it need not be UTF-8 (a Latin-1
// path from an old system). Such bytes travel through a field as stand-in
// characters (U+DC80 to U+DCFF, one per byte) and come back as the same bytes.

#include <QString>
#include <string>

class QAbstractButton;
class QLineEdit;

namespace morvane {

// The bytes as text: UTF-8 decoded, every other byte as its stand-in.
QString TextOfSetting(const std::string& bytes);
// The text as bytes: UTF-8, every stand-in as the byte it stands for.
std::string SettingOfText(const QString& text);

// Puts the value into the field; the field's change handler runs only when the
// key is not stored yet (stored false), and then writes it.
void ShowSetting(QLineEdit* field, const QString& text, bool stored);
void ShowSetting(QAbstractButton* box, bool checked, bool stored);

} // namespace morvane
