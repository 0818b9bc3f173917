/*
 * Edits the filter list in a dialog. TForm4 fills its list box from the filter file each time it
 * is shown, lets the user delete the selected entry, and on "OK" writes the remaining entries back
 * to the file before closing. The free helpers move entries between a list box and the file. They
 * keep each entry's original bytes in the item's Qt::UserRole data, so text that is not valid
 * UTF-8 survives the round trip. The main window uses the same helpers for its hidden copy of the
 * list.
 */
#include "mainwindow/filter_dialog.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

#include "mainwindow/filter_file.h"
#include "widgets/form_controls.h"

namespace morvane {

void SetFilterEntries(QListWidget& list, const std::vector<std::string>& entries) {
    list.clear();
    for (const std::string& entry : entries) {
        // The entry is taken as raw bytes. Only the shown text is decoded as UTF-8; the stored
        // data keeps the bytes unchanged.
        const QByteArray bytes(entry.data(), static_cast<qsizetype>(entry.size()));
        auto* item = new QListWidgetItem(QString::fromUtf8(bytes));
        // FilterEntries reads this role back, so what is written is these bytes, not a re-encoding
        // of the shown text.
        item->setData(Qt::UserRole, bytes);
        list.addItem(item);
    }
}

std::vector<std::string> FilterEntries(const QListWidget& list) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i) {
        // An item added without UserRole data has an invalid QVariant. Its shown text is then
        // written as UTF-8 instead.
        const QVariant bytes = list.item(i)->data(Qt::UserRole);
        const QByteArray entry =
            bytes.isValid() ? bytes.toByteArray() : list.item(i)->text().toUtf8();
        entries.emplace_back(entry.constData(), static_cast<size_t>(entry.size()));
    }
    return entries;
}

std::string FilterFilePath(const TDaten& settings) {
    return settings.SettingsDir + FilterFileName;
}

void LoadFilterList(QListWidget& list, const TDaten& settings) {
    // A missing file yields nullopt and leaves the list's current items in place. A read error
    // throws out of here.
    if (auto entries = ReadFilterFile(FilterFilePath(settings)))
        SetFilterEntries(list, *entries);
}

TForm4::TForm4(TDaten& settings, UserMessages& messages, QWidget* parent)
    : FixedDialog("Morvane", 156, 251, parent), settings_(settings), messages_(messages) {
    setObjectName("Form4");

    ListBox1 = MakeControl<QListWidget>(this, "ListBox1", QRect(0, 0, 153, 225));
    // Only one item can be selected at a time, so "Remove" deletes at most one entry per click.
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting stays off, so the list keeps the file's line order and the file is written back in
    // that order.
    ListBox1->setSortingEnabled(false);

    Button1 = MakeButton(this, "Button1", "Remove", QRect(0, 232, 75, 17));
    Button3 = MakeButton(this, "Button3", "OK", QRect(80, 232, 75, 17));
    setTabOrder(ListBox1, Button1);
    setTabOrder(Button1, Button3);

    connect(Button1, &QPushButton::clicked, this, Guarded(messages_, this, &TForm4::Button1Click));
    connect(Button3, &QPushButton::clicked, this, Guarded(messages_, this, &TForm4::Button3Click));
}

void TForm4::OnShow() {
    RunHandler(messages_, [this] { FormActivate(); });
}

void TForm4::FormActivate() {
    LoadFilterList(*ListBox1, settings_);
}

void TForm4::Button1Click() {
    // Taken as one set first: taking an item moves the selection to a
    // neighbour, which a walk over the list would then take as well.
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    for (QListWidgetItem* item : selected)
        delete ListBox1->takeItem(ListBox1->row(item));
}

void TForm4::Button3Click() {
    // If writing throws, accept() is never reached and the dialog stays open with the user's list
    // intact.
    WriteFilterFile(FilterFilePath(settings_), FilterEntries(*ListBox1));
    accept();
}

} // namespace morvane
