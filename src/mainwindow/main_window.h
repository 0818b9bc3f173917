#pragma once
// The main window: position fields and move buttons, the item grid with its
// removal marks, Load / Save / Patch, the filter list, the preview panel and
// the status log with the gauge. It owns the statics store; the dialogs it
// opens are created beside it at start-up and connected with ConnectDialogs.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "mapdata/settings_store.h"
#include "mapdata/statics_store.h"
#include "preview/art_decoder.h"
#include "widgets/string_grid.h"
#include "widgets/user_messages.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace morvane {

class TForm2;
class TForm4;
class TForm5;
class TForm6;
class TForm7;

inline constexpr const char* MainWindowCaption = "Morvane V2.01.02 BETA! ";

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window; reads no settings (the settings store may not exist
    // yet when the start-up creates the window). Both images start absent.
    TForm1(TDaten& settings, UserMessages& messages, QWidget* parent = nullptr);
    ~TForm1() override;

    // The dialogs the buttons open; any of them may be null (nothing opens).
    void ConnectDialogs(TForm2* options, TForm4* filter, TForm5* cleaner, TForm6* exporter,
                        TForm7* about);

    // Controls, by the names the handlers use.
    QFrame* Panel1;
    QFrame* Panel2;
    QGroupBox* GroupBox1;
    QLineEdit* Edit1; // X, stored under "Custom"/"YPos"
    QLineEdit* Edit2; // Y, stored under "Custom"/"XPos"
    QPushButton* Button1;
    QPushButton* Button2;
    QFrame* Panel3;
    QLabel* Image2;
    QCheckBox* CheckBox1;
    QPushButton* Button3;
    QPushButton* Button4;
    TStringGrid* StringGrid1;
    QPushButton* Button5;
    QGroupBox* GroupBox2;
    QPlainTextEdit* Memo1;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;
    QPushButton* Button10;
    QPushButton* Button11;
    QPushButton* Button12;
    QPushButton* Button13;
    QPushButton* Button14;
    QPushButton* Button15;
    QPushButton* Button16;
    QPushButton* Button17;
    QPushButton* Button18;
    QPushButton* Button19;
    QListWidget* ListBox1; // the filter list, never shown
    QPushButton* Button20;
    QPushButton* Button21;
    QPushButton* Button22;
    QProgressBar* CGauge1;
    QPushButton* Button23;

    // The block the last Search listed, and the grid row last selected.
    uint32_t CurrentBlock = 0;
    int SelectedRow = 0;

    StaticsStore& Store() { return store_; }
    const StaticsStore& Store() const { return store_; }
    TDaten& Settings() { return settings_; }
    UserMessages& Messages() { return messages_; }
    // The preview bitmap that Image2 shows.
    const ArtCanvas& Canvas() const { return canvas_; }

    // Event handlers. They throw on failure; the controls run them through
    // RunHandler, so that an error ends in the error box.
    void FormShow();
    void FormActivate();
    void Edit1Change();
    void Edit2Change();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button5Click();
    void Button16Click();
    void Button19Click();
    void Button23Click();
    void Button20Click(); // Load
    void Button21Click(); // Save
    void Button2Click();  // Search
    void StringGrid1SelectCell(int column, int row);
    void Button14Click(); // All
    void Button15Click(); // None
    void Button3Click();  // All of
    void Button4Click();  // None of
    void StringGrid1DblClick();
    void StringGrid1KeyDown(int key);
    void Button1Click();  // Patch
    void Button18Click(); // Add to
    void Button17Click(); // Execute
    void CheckBox1Click();
    // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z: undo or redo the last edit of the
    // statics, say so in the status log and list the position again.
    void UndoEdit();
    void RedoEdit();
    // Paints art entry `entry` into Image2 (an entry without a picture
    // leaves it as it was); throws FileError when an art file cannot be opened.
    void DrawItemArt(int32_t entry);
    // DrawItemArt, with a failure thrown (for the error box) only the first
    // time for the art files' paths; later failures with the same paths clear
    // the picture and are written to the status log.
    void DrawItemArtReported(int32_t entry);

    // Appends one line to the status log.
    void Log(const QString& line);
    // The data row the grid highlights, or -1 when it highlights none.
    int HighlightedDataRow() const;
    // The filter file beside the settings file.
    std::string FilterFilePath() const;

    // Shows the about box first (FormShow) on the first showing; FormActivate
    // follows once, when the window first becomes active.
    void setVisible(bool visible) override;

    // Adds the items of a Sphere script or WSC world file to the loaded
    // statics as one edit; a status-log line says what was added and skipped,
    // the error box lists what refused the import.
    void ImportScript(const QString& path);

signals:
    // Ctrl+M: the user asks for the map window.
    void MapRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A dropped .scp or .wsc file is imported.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    void ActivateOnce();
    void Move(int dx, int dy);
    void SetEditorButtons(bool enabled);
    void SetMark(int row, const char* mark);
    void MarkRowsWithId(const char* mark);
    bool ListingIsCurrent() const;
    // After the area cleaner or the export: a Search when the listed block changed.
    void RelistWhenErased();
    // With unsaved edits, asks whether to save them first; true when the
    // caller may go on (saved, or discarded), false on Cancel.
    bool MayDropEdits();
    // The title's "*" and the log line when the undo history was cut.
    void HistoryChanged();
    // Clears the preview, then draws the highlighted row's item when
    // "ViewItem" is ticked: run whenever the grid is filled again.
    void ShowHighlightedItem();

    struct ArtPaths {
        std::string Art;
        std::string ArtIndex;
        bool operator==(const ArtPaths&) const = default;
    };
    ArtPaths ReadArtPaths() const;

    TDaten& settings_;
    UserMessages& messages_;
    StaticsStore store_;
    ArtCanvas canvas_;

    TForm2* form2_ = nullptr;
    TForm4* form4_ = nullptr;
    TForm5* form5_ = nullptr;
    TForm6* form6_ = nullptr;
    TForm7* form7_ = nullptr;

    bool shown_ = false;
    bool activated_ = false;
    size_t droppedSteps_ = 0;
    // The art paths whose failure the error box has shown.
    std::optional<ArtPaths> failedArtPaths_;

    // What the grid lists, to tell whether the block still holds it at Patch.
    struct Listing {
        bool Valid = false;
        uint64_t Generation = 0;
        IndexEntry Entry;
        size_t Count = 0;
    } listing_;
};

} // namespace morvane
