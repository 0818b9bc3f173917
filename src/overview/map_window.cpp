/*
 * Turns the loaded statics into the map picture and keeps it current. Refresh reads the colour
 * source from the settings, loads the item colours and starts a BlockColorsJob on a worker thread;
 * the colours are moved into the job and handed back in JobFinished, together with one colour per
 * block, and both are then lent to the map view. Generations of the store record which Load the
 * job read and which one the picture shows. While a job runs, a reload sets startAgain_ and edited
 * blocks are collected, so both are dealt with once it ends. The window's place is restored at the
 * first ShowMap and saved once moves and resizes settle, and again on hide.
 */
#include "overview/map_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "mapdata/statics_store.h"
#include "overview/map_view.h"
#include "overview/overview_render.h"
#include "widgets/form_controls.h"

namespace morvane {

namespace {

// The size used when no saved place fits; FirstPlace shrinks it to the screen's room.
const QSize FirstSize(800, 600);
// Small enough to sit beside the main window on a 1280-pixel screen.
const QSize SmallestSize(320, 240);
// The message's width: wrapped at a fixed width, a label knows its height.
constexpr int MessageWidth = 300;

QString NeedsColorsText() {
    return TMapWindow::tr(
        "To draw the map, Morvane needs the colours of the items: a radar colour file "
        "(radarcol.mul), named under \"Radarcol\" in section \"Files\" of tarvo.ini, or the "
        "art files (Artidx.mul and Art.mul), named in \"Options\".");
}

// Level -3 gives "1:8", 0 gives "1:1" and 2 gives "4:1", matching 2^level screen pixels per cell.
QString ZoomText(int level) {
    return level >= 0 ? QString("%1:1").arg(1 << level) : QString("1:%1").arg(1 << -level);
}

} // namespace

TMapWindow::TMapWindow(const StaticsStore& store, TDaten& settings, UserMessages& messages,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), settings_(settings), messages_(messages) {
    setObjectName("MapWindow");
    setWindowTitle(MapWindowCaption);
    setMinimumSize(SmallestSize);

    // The widgets have this window as parent, so Qt deletes them with it.
    MapView = new TMapView(this);
    Message = new QLabel(this);
    Message->setObjectName("Message");
    Message->setWordWrap(true);
    Message->setAlignment(Qt::AlignCenter);
    Message->setFixedWidth(MessageWidth);
    OptionsButton = new QPushButton(tr("&Options..."), this);
    OptionsButton->setObjectName("OptionsButton");
    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setFixedWidth(200);
    StatusLine = new QLabel(this);
    StatusLine->setObjectName("StatusLine");

    // The two stretches centre the message and its button vertically; the map view takes the
    // remaining height through its stretch factor of 1.
    auto* problem = new QVBoxLayout;
    problem->addStretch(1);
    problem->addWidget(Message, 0, Qt::AlignHCenter);
    problem->addWidget(OptionsButton, 0, Qt::AlignHCenter);
    problem->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StatusLine, 1);
    bottom->addWidget(Progress);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(problem, 0);
    layout->addWidget(MapView, 1);
    layout->addLayout(bottom);
    Message->hide();
    OptionsButton->hide();
    Progress->hide();

    // The bar is polled every 50 ms rather than told by the job; Done() counts block columns,
    // matching the range set in Start.
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (job_)
            Progress->setValue(static_cast<int>(job_->Done()));
    });
    // Each move or resize restarts this single-shot timer, so only a geometry that stayed put for
    // 400 ms is written.
    geometryTimer_ = new QTimer(this);
    geometryTimer_->setSingleShot(true);
    geometryTimer_->setInterval(400);
    connect(geometryTimer_, &QTimer::timeout, this, [this] { SaveGeometry(); });

    connect(OptionsButton, &QPushButton::clicked, this, &TMapWindow::OptionsRequested);
    connect(MapView, &TMapView::CellClicked, this, &TMapWindow::CellChosen);
    // A hover off the map clears the cell, leaving only the zoom in the status line.
    connect(MapView, &TMapView::CellHovered, this, [this](QPoint cell, bool onMap) {
        ShowStatus(onMap ? std::optional(cell) : std::nullopt);
    });
    connect(MapView, &TMapView::ZoomChanged, this, [this] { ShowStatus(std::nullopt); });
    ShowStatus(std::nullopt);
}

TMapWindow::~TMapWindow() {
    // The job's thread ends before anything it reports to goes away.
    job_.reset();
}

TMapWindow::ColorSource TMapWindow::SourceInSettings() const {
    return {settings_.ReadString("Files", "Radarcol", ""), settings_.ReadString("Files", "Art", ""),
            settings_.ReadString("Files", "Artidx", "")};
}

void TMapWindow::ShowMap() {
    if (!geometryRestored_)
        RestoreGeometry();
    show();
    raise();
    activateWindow();
    Refresh();
}

void TMapWindow::Refresh() {
    const ColorSource source = SourceInSettings();
    // Only one job runs at a time. When the settings or the store have changed since it started,
    // it is stopped, and JobFinished calls Refresh again.
    if (job_) {
        // Running for other statics or other colours: start again when it ends.
        if (source != source_ || jobGeneration_ != store_.Generation()) {
            startAgain_ = true;
            job_->Stop();
        }
        return;
    }
    if (!store_.IsLoaded())
        return ShowProblem(tr("Load the statics to see the map: name them in \"Options\", then "
                              "press \"Load\"."));
    if (source.IsNone())
        return ShowProblem(NeedsColorsText());
    // Nothing to do when the same colour source and the same Load are already drawn.
    if (source == source_ && blockColors_ && drawnGeneration_ == store_.Generation())
        return; // the picture is up to date
    // Colour files are read again only when their names changed or no colours are held, for
    // instance after a failed read.
    if (source != source_ || !colors_) {
        try {
            // A named radar colour file wins; otherwise IsNone has ensured that both art file
            // names are set.
            colors_ = source.RadarColors.empty() ? ArtMeanColors(source.Art, source.ArtIndex)
                                                 : ReadRadarColors(source.RadarColors);
            source_ = source;
        } catch (const std::exception& error) {
            // Both are cleared so the next Refresh reads the files again even if the settings stay
            // the same.
            colors_.reset();
            source_.reset();
            return ShowProblem(QString::fromLocal8Bit(error.what()) + "\n\n" + NeedsColorsText());
        }
    }
    Start();
}

void TMapWindow::Start() {
    // The old block colours are dropped and the view is detached from them, so it draws nothing
    // until the job ends.
    blockColors_.reset();
    MapView->SetPicture(nullptr, nullptr, nullptr);
    Message->hide();
    OptionsButton->hide();
    MapView->show();
    Progress->setRange(0, static_cast<int>(store_.Geometry().BlockColumns()));
    Progress->setValue(0);
    Progress->show();
    // The Load the job reads, compared in Refresh and JobFinished to notice a reload.
    jobGeneration_ = store_.Generation();
    changedMeanwhile_.clear();
    startAgain_ = false;
    // The job owns the colours while it runs. Its finish callback posts JobFinished to this
    // window's thread as a queued call, so the result is taken in the event loop.
    job_ = std::make_unique<BlockColorsJob>(ViewOf(store_), std::move(*colors_), [this] {
        QMetaObject::invokeMethod(
            this, [this] { JobFinished(); }, Qt::QueuedConnection);
    });
    colors_.reset();
    progressTimer_->start();
    ShowStatus(std::nullopt);
}

void TMapWindow::JobFinished() {
    // A queued call can arrive when no finished job is left; it is then ignored.
    if (!job_ || !job_->IsFinished())
        return;
    progressTimer_->stop();
    std::optional<std::vector<uint16_t>> blocks = job_->TakeBlockColors();
    // The item colours come back whatever the outcome, so a restart need not read the files again.
    colors_ = job_->TakeItemColors();
    job_.reset();
    Progress->hide();
    // A stopped job yields no blocks. Then, or after a reload, the map is worked out again, but
    // only while the window is shown; otherwise the next ShowMap does it.
    if (startAgain_ || !blocks || jobGeneration_ != store_.Generation()) {
        if (isVisible())
            Refresh();
        return;
    }
    blockColors_ = std::move(blocks);
    drawnGeneration_ = jobGeneration_;
    // Edits made while the job ran reached the store, not the job's copy.
    const StaticsView statics = ViewOf(store_);
    // Blocks beyond the map are skipped, as in BlocksChanged.
    for (uint32_t block : changedMeanwhile_)
        if (block < blockColors_->size())
            (*blockColors_)[block] = BlockColor(statics, *colors_, block);
    changedMeanwhile_.clear();
    MapView->SetPicture(&store_, &*colors_, &*blockColors_);
    // The stored position texts are applied again so the marked block is outlined on the new
    // picture.
    SetPosition(positionX_, positionY_);
    ShowStatus(std::nullopt);
}

void TMapWindow::StaticsReloaded() {
    if (!job_ && drawnGeneration_ == store_.Generation())
        return; // the Load failed and kept the statics drawn
    // JobFinished sees startAgain_ and calls Refresh once the job has stopped.
    if (job_) {
        startAgain_ = true;
        job_->Stop();
        return;
    }
    // With no job and a new generation, the old picture no longer matches the statics.
    blockColors_.reset();
    MapView->SetPicture(nullptr, nullptr, nullptr);
    if (isVisible())
        Refresh();
}

void TMapWindow::BlocksChanged(std::span<const uint32_t> blocks) {
    if (job_) {
        // The set merges duplicate block numbers across several edits.
        changedMeanwhile_.insert(blocks.begin(), blocks.end());
        return;
    }
    // The store has a newer Load than the picture, so the edit is handled as a full reload.
    if (drawnGeneration_ != store_.Generation())
        return StaticsReloaded();
    if (!blockColors_ || !colors_)
        return;
    const StaticsView statics = ViewOf(store_);
    for (uint32_t block : blocks)
        if (block < blockColors_->size())
            (*blockColors_)[block] = BlockColor(statics, *colors_, block);
    MapView->RedrawBlocks(blocks);
}

void TMapWindow::SetPosition(const QString& x, const QString& y) {
    positionX_ = x;
    positionY_ = y;
    // Taken as unsigned, as the Search takes them: a negative number lies outside.
    const auto cellX = static_cast<uint32_t>(IntegerOf(x));
    const auto cellY = static_cast<uint32_t>(IntegerOf(y));
    // For example, "-1" becomes 4294967295, which IsInside rejects, so the outline is removed.
    if (store_.Geometry().IsInside(cellX, cellY))
        MapView->SetMarkedCell(QPoint(static_cast<int>(cellX), static_cast<int>(cellY)));
    else
        MapView->SetMarkedCell(std::nullopt);
}

void TMapWindow::ShowProblem(const QString& text) {
    Message->setText(text);
    // The height the wrapped text takes: a window first shown with the
    // message may otherwise lay it out a few lines short.
    Message->setMinimumHeight(Message->heightForWidth(MessageWidth));
    Message->show();
    OptionsButton->show();
    MapView->hide();
    Progress->hide();
    StatusLine->clear();
}

void TMapWindow::ShowStatus(std::optional<QPoint> cell) {
    if (job_) {
        StatusLine->setText(tr("Drawing the map..."));
        return;
    }
    QString text = tr("Zoom %1").arg(ZoomText(MapView->ZoomLevel()));
    if (cell) {
        const MapGeometry& map = store_.Geometry();
        const uint32_t x = static_cast<uint32_t>(cell->x());
        const uint32_t y = static_cast<uint32_t>(cell->y());
        text = tr("X %1  Y %2  (block %3)    ").arg(x).arg(y).arg(map.BlockNumber(x, y)) + text;
    }
    StatusLine->setText(text);
}

void TMapWindow::RestoreGeometry() {
    geometryRestored_ = true;
    // Keys that are missing read as 0, giving a zero-sized rectangle that fails the size test
    // below.
    const QRect saved(settings_.ReadInteger(MapSection, "Left", 0),
                      settings_.ReadInteger(MapSection, "Top", 0),
                      settings_.ReadInteger(MapSection, "Width", 0),
                      settings_.ReadInteger(MapSection, "Height", 0));
    // Only a place on a screen that is there now, at a size the window can take.
    bool onScreen = false;
    // The saved place counts as on a screen when it overlaps any screen's available area.
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(saved);
    if (onScreen && saved.width() >= SmallestSize.width() &&
        saved.height() >= SmallestSize.height()) {
        setGeometry(saved);
        lastSaved_ = saved;
        return;
    }
    const QWidget* owner = parentWidget();
    // The window opens on the screen of the main window when it has one.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return resize(FirstSize);
    const QRect room = screen->availableGeometry();
    setGeometry(FirstPlace(room, owner ? owner->frameGeometry() : room));
}

QRect TMapWindow::FirstPlace(const QRect& room, const QRect& owner) {
    // Room for the title bar and the frame beside the client area.
    constexpr int Gap = 8;
    constexpr int TitleBar = 40;
    // For example, a room of 1280x1000 bounds the size to 1264x952, so 800x600 stays as it is.
    QSize size = FirstSize.boundedTo(room.size() - QSize(2 * Gap, TitleBar + Gap));
    // The outer max keeps the window at the room's top when the room is too short for the window
    // below the owner's top.
    const int top = std::max(
        room.top(), std::clamp(owner.top(), room.top(), room.bottom() - size.height() - TitleBar));
    // Beside the main window, narrower if need be, so that it covers none of
    // it: on its right, else on its left.
    const int right = room.right() - Gap - (owner.right() + Gap);
    const int left = owner.left() - Gap - (room.left() + Gap);
    if (right >= SmallestSize.width()) {
        size.setWidth(std::min(size.width(), right));
        return QRect(QPoint(owner.right() + Gap, top), size);
    }
    if (left >= SmallestSize.width()) {
        size.setWidth(std::min(size.width(), left));
        return QRect(QPoint(owner.left() - Gap - size.width(), top), size);
    }
    // Too little room on either side: on its right, covering as little of it
    // as the screen allows.
    const int x = std::clamp(owner.right() + Gap, room.left(), room.right() - size.width() - Gap);
    return QRect(QPoint(std::max(x, room.left()), top), size);
}

void TMapWindow::SaveGeometry() {
    // Nothing is written before the place was restored, nor when it has not changed since the last
    // save.
    if (!geometryRestored_ || geometry() == lastSaved_)
        return;
    const QRect place = geometry();
    RunHandler(messages_, [&] {
        settings_.WriteString(MapSection, "Left", std::to_string(place.left()));
        settings_.WriteString(MapSection, "Top", std::to_string(place.top()));
        settings_.WriteString(MapSection, "Width", std::to_string(place.width()));
        settings_.WriteString(MapSection, "Height", std::to_string(place.height()));
        // Set only after all four writes, as the last step of the handler.
        lastSaved_ = place;
    });
}

void TMapWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves made while hidden, for instance during setup, schedule no save.
    if (isVisible())
        geometryTimer_->start();
}

void TMapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible())
        geometryTimer_->start();
}

void TMapWindow::hideEvent(QHideEvent* event) {
    // The pending timer is stopped and the place saved now, while the geometry is still the one
    // shown.
    geometryTimer_->stop();
    SaveGeometry();
    QWidget::hideEvent(event);
}

void TMapWindow::keyPressEvent(QKeyEvent* event) {
    // Only a plain Escape closes the window; other keys go to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return void(close());
    QWidget::keyPressEvent(event);
}

} // namespace morvane
