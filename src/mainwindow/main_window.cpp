/*
 * The main window for finding and removing static items one block at a time. The position fields
 * and eight move buttons pick a block. "Load" reads the statics index and data files into store_,
 * and "Search" lists the block's items in the grid with a removal mark per row. "Patch" rewrites
 * the block, keeping only rows marked NO, as one undoable edit, and "Save" writes the store back.
 * listing_ records what the last Search showed (store generation, index entry, count), so Patch
 * and the area tools can tell when the grid no longer matches the store. The hidden ListBox1
 * mirrors the filter file for "Add to" and "Execute".
 */
#include "mainwindow/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QTransform>
#include <QValidator>

#include "areatools/area_cleaner_dialog.h"
#include "areatools/area_export_dialog.h"
#include "dialogs/about_box.h"
#include "dialogs/options_dialog.h"
#include "mainwindow/block_listing.h"
#include "mainwindow/filter_dialog.h"
#include "mainwindow/filter_file.h"
#include "mapdata/file_error.h"
#include "mapdata/integer_text.h"
#include "mapdata/map_settings.h"
#include "mapdata/statics_totals.h"
#include "preview/preview_image.h"
#include "widgets/form_controls.h"
#include "widgets/setting_fields.h"

namespace morvane {

namespace {

// At most `limit` characters for what the user types; text set by the program
// (a move button, the stored position) is kept whole, as is a shorter edit of
// a longer text.
class TypedLengthLimit : public QValidator {
public:
    // The validator is parented to the edit, so it is destroyed with it. edit_ is read on each
    // validate to compare against the text before the change.
    TypedLengthLimit(int limit, QLineEdit* edit) : QValidator(edit), limit_(limit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        // With limit 4 and the field holding "10007" after a move, typing a digit gives 6
        // characters, which is rejected. Deleting one gives "1000", which is accepted because it
        // is shorter than the current 5 characters.
        return input.size() <= limit_ || input.size() < edit_->text().size() ? Acceptable : Invalid;
    }

private:
    int limit_;
    QLineEdit* edit_;
};

// Four characters is the longest position a user can type into either field.
constexpr int PositionFieldLength = 4;

// A small arrow pointing the way a move button sits from "Search" (dx, dy in
// -1 ... 1), so that the buttons show where they lead without a caption. The
// arrows are drawn pixel by pixel so that they stay crisp at this size.
QIcon MoveArrow(int dx, int dy, const QColor& colour) {
    // Each string is one pixel row, where '#' is painted. "up" is a 7×4 triangle and "upLeft" a
    // 5×5 corner, and both are rotated to the other directions below.
    static const char* const up[] = {"...#...", "..###..", ".#####.", "#######"};
    static const char* const upLeft[] = {"#####", "####.", "###..", "##...", "#...."};
    const bool diagonal = dx != 0 && dy != 0;
    const char* const* rows = diagonal ? upLeft : up;
    const int height = diagonal ? 5 : 4;
    const int width = diagonal ? 5 : 7;
    QImage arrow(width, height, QImage::Format_ARGB32);
    arrow.fill(Qt::transparent);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '#')
                arrow.setPixelColor(x, y, colour);
    // Quarter turns clockwise from "up" (or from "up and left").
    int turns = 0;
    if (diagonal)
        turns = dx < 0 ? (dy < 0 ? 0 : 3) : (dy < 0 ? 1 : 2);
    else
        turns = dy < 0 ? 0 : dx > 0 ? 1 : dy > 0 ? 2 : 3;
    // The rotation is about the image centre and by multiples of 90°, so each turned pixel lands
    // on a whole pixel and the arrow stays unblurred.
    return QIcon(QPixmap::fromImage(arrow.transformed(QTransform().rotate(90 * turns))));
}

} // namespace

TForm1::TForm1(TDaten& settings, UserMessages& messages, QWidget* parent)
    : QWidget(parent), settings_(settings), messages_(messages) {
    setObjectName("Form1");
    setWindowTitle(QString::fromLatin1(MainWindowCaption));
    // The flags leave out the maximize button, and setFixedSize below also stops resizing, so the
    // absolute control positions in BuildControls stay valid.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(548, 392);
    setAcceptDrops(true); // scripts to import
    BuildControls();
    ConnectHandlers();
}

TForm1::~TForm1() = default;

void TForm1::BuildControls() {
    // Every control is placed at fixed pixel coordinates inside the 548×392 window, in three
    // areas: Panel1 for search and editing, Panel2 for the picture, and GroupBox2 for status.
    Panel1 = MakePanel(this, "Panel1", QRect(0, 0, 401, 281));

    GroupBox1 = MakeControl<QGroupBox>(Panel1, "GroupBox1", QRect(8, 8, 89, 41), "Position");
    Edit1 = MakeControl<QLineEdit>(GroupBox1, "Edit1", QRect(8, 16, 33, 21), "1496");
    Edit2 = MakeControl<QLineEdit>(GroupBox1, "Edit2", QRect(48, 16, 33, 21), "1613");
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setValidator(new TypedLengthLimit(PositionFieldLength, edit));
        edit->setTextMargins(0, 0, 0, 0);
    }

    Button6 = MakeButton(Panel1, "Button6", "", QRect(110, 8, 17, 12));
    Button7 = MakeButton(Panel1, "Button7", "", QRect(148, 8, 17, 12));
    Button8 = MakeButton(Panel1, "Button8", "", QRect(186, 8, 17, 12));
    Button9 = MakeButton(Panel1, "Button9", "", QRect(110, 24, 17, 12));
    Button2 = MakeButton(Panel1, "Button2", "Search", QRect(128, 22, 57, 17));
    Button2->setToolTip(tr("List the items of the block at this position\n"
                           "(Ctrl+M shows the map: a click there searches that cell)"));
    Button10 = MakeButton(Panel1, "Button10", "", QRect(186, 24, 17, 12));
    Button12 = MakeButton(Panel1, "Button12", "", QRect(110, 40, 17, 12));
    Button11 = MakeButton(Panel1, "Button11", "", QRect(148, 40, 17, 12));
    Button13 = MakeButton(Panel1, "Button13", "", QRect(186, 40, 17, 12));
    Button5 = MakeButton(Panel1, "Button5", "Options", QRect(216, 8, 65, 17));
    const struct {
        QPushButton* Button;
        int Dx, Dy;
        const char* Tip;
    } moves[] = {{Button6, -1, -1, "X - 8"},       {Button7, 0, -1, "X - 8, Y - 8"},
                 {Button8, 1, -1, "Y - 8"},        {Button9, -1, 0, "X - 8, Y + 8"},
                 {Button10, 1, 0, "X + 8, Y - 8"}, {Button12, -1, 1, "Y + 8"},
                 {Button11, 0, 1, "X + 8, Y + 8"}, {Button13, 1, 1, "X + 8"}};
    for (const auto& move : moves) {
        // The arrow takes the palette's button text colour at construction, so it matches the
        // caption colour of the text buttons.
        move.Button->setIcon(MoveArrow(move.Dx, move.Dy, palette().color(QPalette::ButtonText)));
        move.Button->setIconSize(QSize(7, 7));
        move.Button->setToolTip(QString::fromLatin1(move.Tip));
    }

    StringGrid1 = MakeControl<TStringGrid>(Panel1, "StringGrid1", QRect(8, 56, 273, 217));
    StringGrid1->setColumnCount(6);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(0);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(40);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One empty row, not highlighted: nothing is listed yet.
    StringGrid1->setRowCount(1);

    Button20 = MakeButton(Panel1, "Button20", "Load", QRect(288, 8, 109, 17));
    Button21 = MakeButton(Panel1, "Button21", "Save", QRect(288, 32, 109, 17));
    Button22 = MakeButton(Panel1, "Button22", "Clean Area", QRect(288, 64, 109, 17));
    Button23 = MakeButton(Panel1, "Button23", "Export Area", QRect(288, 88, 109, 17));
    Button3 = MakeButton(Panel1, "Button3", "All of", QRect(288, 120, 53, 17));
    Button4 = MakeButton(Panel1, "Button4", "None of", QRect(344, 120, 53, 17));
    Button14 = MakeButton(Panel1, "Button14", "All", QRect(288, 144, 53, 17));
    Button15 = MakeButton(Panel1, "Button15", "None", QRect(344, 144, 53, 17));
    Button16 = MakeButton(Panel1, "Button16", "Toggle", QRect(288, 168, 109, 17));
    Button19 = MakeButton(Panel1, "Button19", "Filter", QRect(288, 200, 53, 17));
    Button18 = MakeButton(Panel1, "Button18", "Add to", QRect(344, 200, 53, 17));
    Button17 = MakeButton(Panel1, "Button17", "Execute", QRect(288, 224, 109, 17));
    Button1 = MakeButton(Panel1, "Button1", "Patch", QRect(288, 256, 109, 17));

    // Off until a Load, or until a Search lists items.
    for (QPushButton* off : {Button2, Button22, Button23, Button3, Button4, Button14, Button15,
                             Button16, Button18, Button17, Button1})
        off->setEnabled(false);
    Button1->setToolTip("Write the block without the items marked YES\n"
                        "Ctrl+Z undoes, Ctrl+Y redoes");
    Button22->setToolTip("Erase every item inside an area\nCtrl+Z undoes, Ctrl+Y redoes");
    Button23->setToolTip("Write the items of an area to a script, erasing them if asked\n"
                         "Ctrl+Z undoes the erase, Ctrl+Y redoes it");

    Panel2 = MakePanel(this, "Panel2", QRect(403, 0, 142, 281));
    Panel3 = MakePanel(Panel2, "Panel3", QRect(4, 8, 133, 265));
    CheckBox1 = MakeControl<QCheckBox>(Panel3, "CheckBox1", QRect(8, 8, 97, 17), "ViewItem");
    CheckBox1->setChecked(false);
    Image2 =
        MakeControl<QLabel>(Panel3, "Image2", QRect(6, 32, ArtCanvas::Width, ArtCanvas::Height));
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setScaledContents(false);

    GroupBox2 = MakeControl<QGroupBox>(this, "GroupBox2", QRect(0, 281, 545, 111), "Status");
    Memo1 = MakeControl<QPlainTextEdit>(GroupBox2, "Memo1", QRect(8, 16, 529, 69));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    // The status log is written by the program only: an editable log would
    // also take Ctrl+Z for itself and undo log lines instead of the last edit.
    Memo1->setReadOnly(true);
    CGauge1 = MakeControl<QProgressBar>(GroupBox2, "CGauge1", QRect(8, 88, 529, 17));
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    CGauge1->setTextVisible(true);
    CGauge1->setFormat("%p%");
    CGauge1->setAlignment(Qt::AlignCenter);

    // ListBox1 is placed outside the fixed window size and hidden. It only holds the filter
    // entries that "Add to" and "Execute" use.
    ListBox1 = MakeControl<QListWidget>(this, "ListBox1", QRect(144, 416, 121, 97));
    ListBox1->hide();

    // Keyboard order inside Panel1, then the two other panels and the list.
    const QList<QWidget*> order = {Edit1,       Edit2,    Button2,   Button7,  Button8,  Button10,
                                   Button13,    Button11, Button12,  Button9,  Button6,  Button5,
                                   Button3,     Button4,  Button14,  Button15, Button16, Button1,
                                   StringGrid1, Button17, Button18,  Button19, Button20, Button21,
                                   Button22,    Button23, CheckBox1, Memo1,    CGauge1,  ListBox1};
    // Each widget is chained to the next, so Tab walks the list in order from Edit1 to ListBox1.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TForm1::ConnectHandlers() {
    // Ctrl+M emits the MapRequested signal directly, without Guarded. Whatever shows the map is
    // connected to that signal elsewhere.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated, this,
            &TForm1::MapRequested);
    // Every keystroke in a position field writes the setting at once, so the stored position is
    // never older than the fields.
    connect(Edit1, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm1::Edit1Change));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(messages_, this, &TForm1::Edit2Change));
    // Enter in a position field searches (nothing while "Search" is off).
    for (QLineEdit* edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::returnPressed, Button2, &QPushButton::click);
    connect(CheckBox1, &QCheckBox::toggled, this,
            Guarded(messages_, this, &TForm1::CheckBox1Click));
    const std::pair<QPushButton*, void (TForm1::*)()> clicks[] = {
        {Button6, &TForm1::Button6Click},   {Button7, &TForm1::Button7Click},
        {Button8, &TForm1::Button8Click},   {Button9, &TForm1::Button9Click},
        {Button10, &TForm1::Button10Click}, {Button11, &TForm1::Button11Click},
        {Button12, &TForm1::Button12Click}, {Button13, &TForm1::Button13Click},
        {Button5, &TForm1::Button5Click},   {Button22, &TForm1::Button16Click},
        {Button16, &TForm1::Button16Click}, {Button19, &TForm1::Button19Click},
        {Button23, &TForm1::Button23Click}, {Button20, &TForm1::Button20Click},
        {Button21, &TForm1::Button21Click}, {Button2, &TForm1::Button2Click},
        {Button14, &TForm1::Button14Click}, {Button15, &TForm1::Button15Click},
        {Button3, &TForm1::Button3Click},   {Button4, &TForm1::Button4Click},
        {Button1, &TForm1::Button1Click},   {Button18, &TForm1::Button18Click},
        {Button17, &TForm1::Button17Click}};
    // Guarded wraps each handler with messages_, so the handlers below may throw, for example a
    // FileError from Load.
    for (const auto& [button, handler] : clicks)
        connect(button, &QPushButton::clicked, this, Guarded(messages_, this, handler));

    // The grid's callbacks are plain functions, not signals, so each one is wrapped in RunHandler
    // by hand. The select-cell callback passes RunHandler's result back to the grid.
    StringGrid1->OnSelectCell = [this](int column, int row) {
        return RunHandler(messages_, [this, column, row] { StringGrid1SelectCell(column, row); });
    };
    StringGrid1->OnDblClick = [this] { RunHandler(messages_, [this] { StringGrid1DblClick(); }); };
    StringGrid1->OnKeyDown = [this](int key) {
        RunHandler(messages_, [this, key] { StringGrid1KeyDown(key); });
    };

    const std::pair<QKeySequence, void (TForm1::*)()> shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::UndoEdit},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::RedoEdit},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::RedoEdit}};
    for (const auto& [keys, handler] : shortcuts)
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                Guarded(messages_, this, handler));
    // The store calls this after every change to its undo history, which keeps the title's "*" and
    // the dropped-steps log in step with it.
    store_.SetHistoryListener([this] { HistoryChanged(); });
}

void TForm1::ConnectDialogs(TForm2* options, TForm4* filter, TForm5* cleaner, TForm6* exporter,
                            TForm7* about) {
    form2_ = options;
    form4_ = filter;
    form5_ = cleaner;
    form6_ = exporter;
    form7_ = about;
    // The area tools say in this window's status log what they did.
    for (StatusLog* log : {form5_ ? &form5_->Log : nullptr, form6_ ? &form6_->Log : nullptr})
        if (log)
            *log = [this](const QString& line) { Log(line); };
}

// --- Start-up ---------------------------------------------------------------

void TForm1::setVisible(bool visible) {
    // Only the first showing of a hidden window takes the path below. Hiding, or showing again
    // later, goes straight to QWidget.
    if (!visible || shown_ || isVisible()) {
        QWidget::setVisible(visible);
        return;
    }
    shown_ = true;
    // FormShow runs before the window appears, so the about box is shown and closed first.
    RunHandler(messages_, [this] { FormShow(); });
    if (QScreen* place = screen())
        move(place->availableGeometry().center() - rect().center());
    QWidget::setVisible(true);
    activateWindow();
    // Some platforms report no activation without a window manager; the
    // first pass of the event loop then stands in for it.
    QTimer::singleShot(0, this, [this] { ActivateOnce(); });
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // shown_ ensures activation before the first real show, for example during construction, does
    // not use up the one-time activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shown_)
        ActivateOnce();
}

void TForm1::ActivateOnce() {
    if (activated_)
        return;
    activated_ = true;
    RunHandler(messages_, [this] { FormActivate(); });
}

void TForm1::FormShow() {
    // exec() is modal, so startup waits here until the about box is closed.
    if (form7_)
        form7_->exec();
}

void TForm1::FormActivate() {
    // A key the file lacks is stored as the control shows it; a stored one keeps its bytes.
    ShowSetting(CheckBox1, settings_.ReadBool("Custom", "ViewArt", true),
                settings_.HasKey("Custom", "ViewArt"));
    // Edit1 shows the "YPos" key and Edit2 the "XPos" key. Edit1Change and Edit2Change write them
    // back under the same keys.
    ShowSetting(Edit1, TextOfSetting(settings_.ReadString("Custom", "YPos", "0")),
                settings_.HasKey("Custom", "YPos"));
    ShowSetting(Edit2, TextOfSetting(settings_.ReadString("Custom", "XPos", "0")),
                settings_.HasKey("Custom", "XPos"));
    // Because FormActivate runs only once through ActivateOnce, this warning is shown once per
    // run.
    messages_.ShowMessage("Use this software ONLY with Backup's !!!", "WARNING");
    LoadFilterList(*ListBox1, settings_);
}

// --- Position fields and move buttons -----------------------------------------

void TForm1::Edit1Change() {
    // Writes the text as it stands, including an empty or partial number, to the "YPos" key.
    settings_.WriteString("Custom", "YPos", Edit1->text().toStdString());
}

void TForm1::Edit2Change() {
    settings_.WriteString("Custom", "XPos", Edit2->text().toStdString());
}

void TForm1::Move(int dx, int dy) {
    // 32-bit arithmetic that wraps, as the fields' integers do.
    auto moved = [](const QString& text, int delta) {
        // The addition is done on unsigned 32-bit values and cast back, so overflow wraps instead
        // of being undefined. For example, 2147483647 + 8 gives -2147483641.
        return QString::number(static_cast<int32_t>(static_cast<uint32_t>(IntegerOf(text)) +
                                                    static_cast<uint32_t>(delta)));
    };
    // Only a field with a nonzero step is set, so a straight move changes one field and fires one
    // setting write.
    if (dx != 0)
        Edit1->setText(moved(Edit1->text(), dx));
    if (dy != 0)
        Edit2->setText(moved(Edit2->text(), dy));
}

void TForm1::Button6Click() {
    // The eight handlers step by a block's width of 8: Edit1 takes the first delta, Edit2 the
    // second. This matches the "X ± 8" / "Y ± 8" tooltips of BuildControls.
    Move(-8, 0);
}
void TForm1::Button7Click() {
    Move(-8, -8);
}
void TForm1::Button8Click() {
    Move(0, -8);
}
void TForm1::Button9Click() {
    Move(-8, 8);
}
void TForm1::Button10Click() {
    Move(8, -8);
}
void TForm1::Button12Click() {
    Move(0, 8);
}
void TForm1::Button11Click() {
    Move(8, 8);
}
void TForm1::Button13Click() {
    Move(8, 0);
}

// --- Dialogs ----------------------------------------------------------------

void TForm1::Button5Click() {
    if (form2_)
        form2_->exec();
}

void TForm1::Button16Click() {
    if (!form5_)
        return;
    // After the cleaner closes, the grid is checked against the store, because the dialog may have
    // erased items of the listed block.
    form5_->exec();
    RelistWhenErased();
}

void TForm1::Button23Click() {
    if (!form6_)
        return;
    form6_->exec();
    RelistWhenErased();
}

void TForm1::RelistWhenErased() {
    // An erase in the dialog may have taken items of the listed block away:
    // list it again, so that the grid never offers items that are gone.
    if (listing_.Valid && !ListingIsCurrent())
        Button2Click();
}

void TForm1::Button19Click() {
    if (!form4_)
        return;
    // "OK" has written the dialog's list to the file: take it over, so that
    // "Execute" and the next "Add to" work with what the user kept.
    if (form4_->exec() == QDialog::Accepted)
        LoadFilterList(*ListBox1, settings_);
}

// --- Load and Save ------------------------------------------------------------

void TForm1::Log(const QString& line) {
    Memo1->appendPlainText(line);
    // The newest line is shown, also when the user had scrolled the log up.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

namespace {

// An empty path would only give "Cannot open file " without a name: say
// which file has none and where it is set.
void RequireStaticsPaths(const std::string& index, const std::string& data) {
    QStringList missing;
    if (index.empty())
        missing << "\"Staidx0.mul\"";
    if (data.empty())
        missing << "\"Statics0.mul\"";
    if (missing.isEmpty())
        return;
    // With both paths empty the message reads: No path is set for "Staidx0.mul" and
    // "Statics0.mul": set them in "Options".
    throw FileError(QString("No path is set for %1: set %2 in \"Options\"")
                        .arg(missing.join(" and "), missing.size() > 1 ? "them" : "it")
                        .toStdString());
}

} // namespace

void TForm1::Button20Click() {
    // A Cancel, or a Save that leaves edits unsaved, stops the Load before the store is replaced.
    if (!MayDropEdits())
        return;
    const std::string index = settings_.ReadString("Files", "OStaidx0", "");
    const std::string data = settings_.ReadString("Files", "OStatics0", "");
    // Throws before Load, so a missing path leaves the store and the buttons as they were.
    RequireStaticsPaths(index, data);
    const LoadReport report = store_.Load(index, data, MapChoiceFromSettings(settings_));
    for (const std::string& line : report.Recovered)
        Log(QString::fromLocal8Bit(line));
    const StaticsTotals totals = CountStatics(store_);
    Log(QString("Loaded %1 and %2: %3 items in %4 blocks")
            .arg(QString::fromStdString(index), QString::fromStdString(data))
            .arg(totals.Items)
            .arg(totals.BlocksWithItems));
    Log(QString::fromStdString("Recognised " + MapDescription(store_.Geometry())));
    if (report.OutOfBoundsEntries > 0)
        Log(QString("%1 index entries run past the end of the data file or are not whole "
                    "records; only their whole records inside it are used")
                .arg(report.OutOfBoundsEntries));
    // These buttons are enabled only after Load returned without throwing. A failed load leaves
    // them as they were.
    Button2->setEnabled(true);
    Button22->setEnabled(true);
    Button23->setEnabled(true);
}

void TForm1::Button21Click() {
    if (!store_.IsLoaded()) {
        Log("Nothing loaded yet: nothing saved");
        return;
    }
    const std::string index = settings_.ReadString("Files", "OStaidx0", "");
    const std::string data = settings_.ReadString("Files", "OStatics0", "");
    RequireStaticsPaths(index, data);
    // ChangedOnDisk compares against the state at load time. Answering "No" keeps the store
    // modified, so MayDropEdits reports the Save as failed.
    if (store_.ChangedOnDisk(index, data) &&
        !messages_.AskYesNo("The files changed on disk since they were loaded: overwrite them?",
                            "Save")) {
        Log("Not saved: the files changed on disk since they were loaded");
        return;
    }
    // A map of one block saves block 0 as its last.
    const int last = static_cast<int>(std::max(store_.Geometry().BlockCount() - 1, 1u));
    CGauge1->setMinimum(0);
    CGauge1->setValue(0);
    CGauge1->setMaximum(last);
    int shownPercent = -1;
    std::vector<std::string> recovered;
    recovered = store_.Save(index, data, [this, &shownPercent, last](uint32_t block) {
        // For example, block 2047 of 4095 gives 49%.
        const int percent = static_cast<int>(uint64_t{block} * 100 / last);
        // The gauge is updated and repainted only when the whole percentage changes, so a save
        // draws it at most 101 times, not once per block.
        if (percent != shownPercent) {
            shownPercent = percent;
            CGauge1->setValue(static_cast<int>(block));
            // repaint() draws at once, because the save runs without returning to the event loop.
            CGauge1->repaint();
        }
    });
    for (const std::string& line : recovered)
        Log(QString::fromLocal8Bit(line));
    Log(QString("Saved %1 and %2: %3 items")
            .arg(QString::fromStdString(index), QString::fromStdString(data))
            .arg(CountStatics(store_).Items));
}

// --- Search and the item grid -----------------------------------------------------

void TForm1::SetEditorButtons(bool enabled) {
    for (QPushButton* button :
         {Button1, Button3, Button4, Button14, Button15, Button16, Button17, Button18})
        button->setEnabled(enabled);
}

void TForm1::Button2Click() {
    // The header row is written even when nothing is loaded, so the grid always shows its column
    // titles.
    static const char* const headers[] = {"ID", "X", "Y", "Z", "Color", "Remove"};
    for (int column = 0; column < 6; ++column)
        StringGrid1->SetCells(column, 0, headers[column]);
    if (!store_.IsLoaded()) {
        Log("Nothing loaded yet: nothing to search");
        return;
    }
    const BlockListing listing =
        ListBlock(store_, IntegerOf(Edit1->text()), IntegerOf(Edit2->text()));
    // A position outside the map leaves CurrentBlock at the last block inside it, so Patch never
    // points past the map.
    if (listing.InsideMap)
        CurrentBlock = listing.Block;
    if (listing.Items.empty()) {
        // An empty listing clears listing_, so ListingIsCurrent fails and Patch refuses until a
        // Search lists items again.
        listing_ = Listing{};
        SetEditorButtons(false);
        StringGrid1->hide();
        for (const std::string& line : listing.Log)
            Log(QString::fromStdString(line));
        ShowHighlightedItem();
        return;
    }

    const int rows = static_cast<int>(listing.Items.size()) + 1;
    StringGrid1->show();
    // The current row goes away: the grid moves to the new last row, which
    // becomes the selected row; its picture is drawn once the rows are filled.
    if (StringGrid1->currentRow() >= rows)
        SelectedRow = rows - 1;
    StringGrid1->SetRowCount(rows);
    // Row 0 becomes a fixed header. Data rows start at 1, which every later loop and
    // HighlightedDataRow rely on.
    StringGrid1->SetFixedRows(1);
    int row = 1;
    for (const ListedItem& item : listing.Items) {
        StringGrid1->SetCells(0, row, QString::number(item.ItemId));
        StringGrid1->SetCells(1, row, QString::number(item.X));
        StringGrid1->SetCells(2, row, QString::number(item.Y));
        StringGrid1->SetCells(3, row, QString::number(item.Z));
        StringGrid1->SetCells(4, row, QString::number(item.Color));
        // Every row starts as NO, that is kept. Only the user's marks or "Execute" change that
        // before a Patch.
        StringGrid1->SetCells(5, row, "NO");
        ++row;
    }
    // Records what the grid now shows: the store's generation, the block's index entry and the
    // item count. ListingIsCurrent compares these later.
    listing_ = Listing{true, store_.Generation(), listing.Entry, listing.Items.size()};
    for (const std::string& line : listing.Log)
        Log(QString::fromStdString(line));
    SetEditorButtons(true);
    ShowHighlightedItem();
}

void TForm1::StringGrid1SelectCell(int /*column*/, int row) {
    // The picture is drawn before SelectedRow changes, so a draw error that escapes leaves
    // SelectedRow at the previous row.
    if (CheckBox1->isChecked())
        DrawItemArtReported(IntegerOf(StringGrid1->Cells(0, row)));
    SelectedRow = row;
}

// --- Preview ----------------------------------------------------------------------

TForm1::ArtPaths TForm1::ReadArtPaths() const {
    return {settings_.ReadString("Files", "Art", ""), settings_.ReadString("Files", "Artidx", "")};
}

void TForm1::DrawItemArt(int32_t entry) {
    const ArtPaths paths = ReadArtPaths();
    // The label is updated only when DrawArt reports success. Otherwise the previous picture stays
    // in place.
    if (DrawArt(paths.Art, paths.ArtIndex, entry, canvas_))
        Image2->setPixmap(QPixmap::fromImage(ToImage(canvas_)));
}

void TForm1::DrawItemArtReported(int32_t entry) {
    try {
        DrawItemArt(entry);
        // A successful draw forgets the failed paths, so a later failure shows the error box
        // again.
        failedArtPaths_.reset();
    } catch (const FileError& error) {
        // The error box once for these paths; after that a line in the log
        // for each picture that cannot be drawn, so that clicking through
        // the list is not stopped by a box on every row.
        const ArtPaths paths = ReadArtPaths();
        // The first failure for a given pair of paths is rethrown to the caller's handler. Repeats
        // with the same paths only log a line and clear the picture.
        if (failedArtPaths_ != paths) {
            failedArtPaths_ = paths;
            throw;
        }
        Image2->clear();
        Log(QString("%1: no picture shown").arg(QString::fromLocal8Bit(error.what())));
    }
}

void TForm1::ShowHighlightedItem() {
    // The panel never keeps a picture of an item the grid no longer lists.
    Image2->clear();
    // Returns -1 when the grid is hidden or only its header is current. In that case nothing is
    // drawn and the panel stays empty.
    const int row = HighlightedDataRow();
    if (row >= 0 && CheckBox1->isChecked())
        DrawItemArtReported(IntegerOf(StringGrid1->Cells(0, row)));
}

void TForm1::CheckBox1Click() {
    settings_.WriteBool("Custom", "ViewArt", CheckBox1->isChecked());
}

// --- Removal marks ------------------------------------------------------------

int TForm1::HighlightedDataRow() const {
    const int row = StringGrid1->currentRow();
    // A grid with no fixed header means nothing is listed yet. Row 0 is the header, and rows past
    // RowCount may be reported while the grid shrinks.
    if (StringGrid1->isHidden() || StringGrid1->FixedRows() < 1 || row < 1 ||
        row >= StringGrid1->RowCount())
        return -1;
    return row;
}

void TForm1::SetMark(int row, const char* mark) {
    StringGrid1->SetCells(5, row, mark);
}

void TForm1::Button14Click() {
    // Data rows start at 1, so the header is never marked. Focus goes back to the grid so keyboard
    // marking can go on.
    for (int row = 1; row < StringGrid1->RowCount(); ++row)
        SetMark(row, "YES");
    StringGrid1->setFocus();
}

void TForm1::Button15Click() {
    for (int row = 1; row < StringGrid1->RowCount(); ++row)
        SetMark(row, "NO");
    StringGrid1->setFocus();
}

void TForm1::MarkRowsWithId(const char* mark) {
    // Every row whose ID cell matches the highlighted row's text exactly gets the mark, the
    // highlighted row included. With no highlighted row, nothing changes.
    const int selected = HighlightedDataRow();
    if (selected >= 0) {
        const QString id = StringGrid1->Cells(0, selected);
        for (int row = 1; row < StringGrid1->RowCount(); ++row)
            if (StringGrid1->Cells(0, row) == id)
                SetMark(row, mark);
    }
    StringGrid1->setFocus();
}

void TForm1::Button3Click() {
    MarkRowsWithId("YES");
}

void TForm1::Button4Click() {
    MarkRowsWithId("NO");
}

void TForm1::StringGrid1DblClick() {
    const int row = HighlightedDataRow();
    if (row < 0)
        return;
    // Any mark other than "YES" turns into "YES", so a double click toggles between the two marks.
    SetMark(row, StringGrid1->Cells(5, row) == "YES" ? "NO" : "YES");
}

void TForm1::StringGrid1KeyDown(int key) {
    const int row = HighlightedDataRow();
    if (row < 0)
        return;
    // Delete marks the row for removal and Insert keeps it. Other keys are ignored here.
    if (key == Qt::Key_Delete)
        SetMark(row, "YES");
    else if (key == Qt::Key_Insert)
        SetMark(row, "NO");
}

// --- Patch ----------------------------------------------------------------------

bool TForm1::ListingIsCurrent() const {
    // A changed generation means the store was loaded or edited since the Search. The block must
    // also still exist in the current map.
    if (!listing_.Valid || !store_.IsLoaded() || listing_.Generation != store_.Generation() ||
        CurrentBlock >= store_.Geometry().BlockCount())
        return false;
    const IndexEntry entry = store_.Entry(CurrentBlock);
    // The index entry and record count must match the listing, and the grid must still have one
    // row per item plus the header. Otherwise rows would not line up with the records.
    return entry.Offset == listing_.Entry.Offset && entry.Length == listing_.Entry.Length &&
           store_.RecordCount(CurrentBlock) == listing_.Count &&
           static_cast<size_t>(StringGrid1->RowCount()) == listing_.Count + 1;
}

void TForm1::Button1Click() {
    Log("Patching data ......");
    if (!ListingIsCurrent()) {
        Log(QString("Block %1 no longer holds what the list shows (loaded again or erased since "
                    "the Search): nothing written; search again")
                .arg(CurrentBlock));
        return;
    }
    const int rows = StringGrid1->RowCount();
    // Counts the rows that will be written, so the log line and the edit's label can show how many
    // are removed.
    unsigned kept = 0;
    for (int row = 1; row < rows; ++row)
        if (StringGrid1->Cells(5, row) == "NO")
            ++kept;
    Log(QString("Writing %1 items").arg(kept));

    // The edit scope groups the rewrite into one undo step. Finish below names it with the number
    // of removed items.
    StaticsStore::EditScope patch = store_.BeginEdit();
    store_.RewriteBlock(
        CurrentBlock, [this, rows](size_t i, const StaticRecord&) -> std::optional<StaticRecord> {
            // Record i of the block is shown in grid row i + 1. Returning nullopt drops the
            // record.
            const int row = static_cast<int>(i) + 1;
            if (row >= rows || StringGrid1->Cells(5, row) != "NO")
                return std::nullopt;
            auto cell = [this, row](int column) {
                return static_cast<uint32_t>(IntegerOf(StringGrid1->Cells(column, row)));
            };
            StaticRecord record;
            record.Graphic = GraphicOfItemId(cell(0));
            // Each record is rebuilt from the grid cells. X and Y keep only their cell offset: for
            // example, 1501 & 7 gives 5.
            record.CellX = static_cast<uint8_t>(cell(1) & 7);
            record.CellY = static_cast<uint8_t>(cell(2) & 7);
            // The low byte is reread as signed. For example, "-5" becomes 0xFFFFFFFB, its low byte
            // 0xFB, and that gives -5 again.
            record.Z = static_cast<int8_t>(static_cast<uint8_t>(cell(3) & 0xFF));
            record.Color = static_cast<uint16_t>(cell(4) & 0xFFFF);
            return record;
        });
    patch.Finish("Patch block " + std::to_string(CurrentBlock) + " (" +
                 ItemCountText(listing_.Count - kept) + ")");
    // Search again, so the grid and listing_ show the rewritten block at the store's new
    // generation.
    Button2Click();
}

// --- Undo, redo and unsaved edits ------------------------------------------------

void TForm1::UndoEdit() {
    if (!store_.CanUndo()) {
        Log("Nothing to undo");
        return;
    }
    Log("Undone: " + QString::fromStdString(store_.Undo()));
    // Undo may change the listed block, so the grid is rebuilt from the store. The same is done
    // after Redo.
    Button2Click();
}

void TForm1::RedoEdit() {
    if (!store_.CanRedo()) {
        Log("Nothing to redo");
        return;
    }
    Log("Redone: " + QString::fromStdString(store_.Redo()));
    Button2Click();
}

void TForm1::HistoryChanged() {
    setWindowTitle(QString::fromLatin1(MainWindowCaption) + (store_.IsModified() ? "*" : ""));
    const size_t dropped = store_.DroppedSteps();
    // droppedSteps_ holds how many dropped steps were already reported, so only newly dropped ones
    // are logged. For example, going from 3 to 5 logs 2.
    if (dropped > droppedSteps_)
        Log(QString("The undo history is full (%1 MiB): its %2 oldest edits can no longer be "
                    "undone")
                .arg(store_.JournalBudget() >> 20)
                .arg(dropped - droppedSteps_));
    droppedSteps_ = dropped;
}

bool TForm1::MayDropEdits() {
    if (!store_.IsModified())
        return true;
    const QString index = QString::fromStdString(settings_.ReadString("Files", "OStaidx0", ""));
    const QString data = QString::fromStdString(settings_.ReadString("Files", "OStatics0", ""));
    switch (messages_.AskToSave(QString("Save changes to %1 and %2?").arg(index, data))) {
    case SaveAnswer::Save:
        Button21Click();
        // Button21Click may stop without saving (the user declines an overwrite, or nothing is
        // loaded) or may throw. In those cases the store stays modified and this returns false.
        return !store_.IsModified();
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    // mayClose starts false, so if MayDropEdits does not finish, for example when a save throws,
    // the window stays open.
    RunHandler(messages_, [this, &mayClose] { mayClose = MayDropEdits(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

// --- Filter list ----------------------------------------------------------------

std::string TForm1::FilterFilePath() const {
    return morvane::FilterFilePath(settings_);
}

void TForm1::Button18Click() {
    const int row = HighlightedDataRow();
    if (row < 0)
        return;
    const QString id = StringGrid1->Cells(0, row);
    const QLocale locale;
    // The check for a duplicate ignores case under the current locale, so "abc" is not added when
    // "ABC" is already on the list.
    const QString wanted = locale.toUpper(id);
    bool present = false;
    for (int i = 0; i < ListBox1->count() && !present; ++i)
        present = locale.toUpper(ListBox1->item(i)->text()) == wanted;
    if (!present) {
        auto* item = new QListWidgetItem(id);
        // The new item stores its UTF-8 bytes as UserRole, the same form that SetFilterEntries
        // gives items read from the file.
        item->setData(Qt::UserRole, id.toUtf8());
        ListBox1->addItem(item);
    }
    // The file is written even when the ID was already present, so it always matches ListBox1
    // after an "Add to".
    WriteFilterFile(FilterFilePath(), FilterEntries(*ListBox1));
    Log(present ? QString("%1 is already on the filter list").arg(id)
                : QString("%1 added to the filter list").arg(id));
    StringGrid1->setFocus();
}

void TForm1::Button17Click() {
    const std::vector<std::string> entries = FilterEntries(*ListBox1);
    int marked = 0;
    for (int row = 1; row < StringGrid1->RowCount(); ++row) {
        // Each ID cell is compared whole and exactly with each entry. Rows with no match keep
        // their current mark.
        const std::string id = StringGrid1->Cells(0, row).toStdString();
        for (const std::string& entry : entries)
            if (entry == id) {
                SetMark(row, "YES");
                ++marked;
                // The first matching entry ends the search for the row, so marked counts rows, not
                // matching entries.
                break;
            }
    }
    Log(QString("%1 rows marked by the filter list").arg(marked));
    StringGrid1->setFocus();
}

} // namespace morvane
