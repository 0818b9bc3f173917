#pragma once
// A main window on a fresh settings folder, with a recording message box and
// helpers for the statics files it loads.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "mainwindow/main_window.h"
#include "support/recording_messages.h"
#include "support/statics_fixture.h"
#include "support/temp_dir.h"

namespace morvane::test {

struct Editor {
    TempDir Dir;
    TDaten Daten{Dir.Path().string()};
    RecordingMessages Messages;
    std::unique_ptr<TForm1> Form = std::make_unique<TForm1>(Daten, Messages);

    std::string IndexPath() const { return Dir.File("Staidx0.mul"); }
    std::string DataPath() const { return Dir.File("Statics0.mul"); }

    // Writes the statics files and names them in the settings.
    void WriteStatics(const StaticsBuilder& statics) {
        statics.WriteFiles(IndexPath(), DataPath());
        Daten.WriteString("Files", "OStaidx0", IndexPath());
        Daten.WriteString("Files", "OStatics0", DataPath());
    }
    void Load(const StaticsBuilder& statics) {
        WriteStatics(statics);
        Form->Button20->click();
    }
    // Types the position and presses "Search".
    void SearchAt(const QString& x, const QString& y) {
        Form->Edit1->setText(x);
        Form->Edit2->setText(y);
        Form->Button2->click();
    }
    QStringList Log() const { return Form->Memo1->toPlainText().split('\n', Qt::SkipEmptyParts); }
    // The status lines written since `before` lines were there.
    QStringList LogSince(qsizetype before) const { return Log().mid(before); }
    QString Cell(int column, int row) const { return Form->StringGrid1->Cells(column, row); }
    QStringList Marks() const {
        QStringList marks;
        for (int row = 1; row < Form->StringGrid1->RowCount(); ++row)
            marks << Cell(5, row);
        return marks;
    }
};

inline std::vector<uint8_t> Bytes(const ByteBuffer& buffer) {
    return {buffer.begin(), buffer.end()};
}

// The block of position 1496, 1613.
inline constexpr uint32_t HomeBlock = 187 * 512 + 201;

} // namespace morvane::test
