// The main window's script import: .scp and .wsc files dropped on the window.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include "areatools/script_import.h"
#include "mainwindow/main_window.h"

namespace morvane {

namespace {

// The local .scp and .wsc files among the dropped URLs.
QStringList ScriptFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString suffix = QFileInfo(url.fileName()).suffix().toLower();
        if (url.isLocalFile() && (suffix == "scp" || suffix == "wsc"))
            files << url.toLocalFile();
    }
    return files;
}

// Restores the cursor however the import ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!ScriptFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList files = ScriptFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    for (const QString& file : files)
        RunHandler(messages_, [this, &file] { ImportScript(file); });
}

void TForm1::ImportScript(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!store_.IsLoaded()) {
        Log("Nothing loaded yet: " + name + " not imported");
        return;
    }
    ImportReport report;
    {
        WaitCursor wait;
        report = ImportScriptFile(store_, QFile::encodeName(path).toStdString(), ImportOptions{});
    }
    const QString summary = QString::fromStdString(ImportSummary(name.toStdString(), report));
    Log(summary);
    // The position is listed again, as after an undo: the block may have grown.
    if (report.Added > 0)
        Button2Click();
    if (report.ErrorCount > 0) {
        QStringList lines{summary, QString()};
        for (const std::string& line : ImportErrorLines(name.toStdString(), report))
            lines << QString::fromStdString(line);
        messages_.ShowError(lines.join('\n'));
    }
}

} // namespace morvane
