/*
 * A scrollable Qt view of the whole map where zoom 0 is one pixel per cell and each zoom step
 * doubles or halves the scale. Pixels are drawn into the cached image screen_, rebuilt whole once
 * invalidated and patched block by block through RedrawBlocks; paintEvent copies it out and draws
 * the marked block's outline over it. At zoom 0 and nearer cells are rendered from the store and
 * item colours; farther out each pixel takes its block's precomputed colour. Mouse, wheel and keys
 * scroll and zoom, and hovered or clicked cells are reported through signals.
 */
#include "overview/map_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "mapdata/statics_store.h"
#include "overview/overview_image.h"
#include "overview/overview_render.h"

namespace morvane {

namespace {

// Around the map, so that its edge shows against empty (black) cells.
const QColor Surroundings(64, 64, 72);
// The outline of the block at the current position, never smaller than this.
constexpr int SmallestOutline = 7;

} // namespace

TMapView::TMapView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("MapView");
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    UpdateScrollBars();
}

void TMapView::SetPicture(const StaticsStore* store, ItemColors* colors,
                          const std::vector<uint16_t>* blockColors) {
    // Saves the outgoing map's size and scroll position so they can be restored if the new picture
    // has the same size.
    if (HasPicture()) {
        placeMap_ = MapSize();
        place_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    }
    store_ = store;
    colors_ = colors;
    blockColors_ = blockColors;
    // The ranges must fit the new map before the saved position is set, otherwise setValue would
    // clamp it to the old range.
    UpdateScrollBars();
    // The same map drawn again (after a Load, or in other colours) shows the
    // place that was on screen, not the map's top left corner.
    if (HasPicture() && MapSize() == placeMap_) {
        horizontalScrollBar()->setValue(place_.x());
        verticalScrollBar()->setValue(place_.y());
    } else if (HasPicture() && marked_) {
        // A map shown first opens on the place being edited.
        CenterOn(*marked_);
    }
    Invalidate();
}

// Block colours whose count differs from the store's blocks, such as those of an earlier map,
// count as no picture, so drawing never indexes past blockColors_.
bool TMapView::HasPicture() const {
    // The block colours belong to the map the store holds, or to none.
    return store_ && colors_ && blockColors_ && store_->IsLoaded() &&
           blockColors_->size() == store_->Geometry().BlockCount();
}

QSize TMapView::MapSize() const {
    if (!store_ || !store_->IsLoaded())
        return {};
    const MapGeometry& map = store_->Geometry();
    return QSize(static_cast<int>(map.Width), static_cast<int>(map.Height));
}

int64_t TMapView::ToScreen(int64_t cells) const {
    // At zoom 2 a cell is 4 pixels, so 10 cells are 40 pixels; at zoom -3 eight cells share a
    // pixel, so 40 cells are 5 pixels.
    return zoom_ >= 0 ? cells << zoom_ : cells >> -zoom_;
}

int64_t TMapView::ToCells(int64_t pixels) const {
    // The inverse shift; at zoom 2 pixel 7 lies in cell 1.
    return zoom_ >= 0 ? pixels >> zoom_ : pixels << -zoom_;
}

// Gives the map pixel shown at the viewport's top left, negative when the map is centred: a map
// 300 pixels wide in a 500 pixel view gives x = -100.
QPoint TMapView::Origin() const {
    const QSize map = MapSize();
    const QSize view = viewport()->size();
    const int64_t width = ToScreen(map.width());
    const int64_t height = ToScreen(map.height());
    // A map smaller than the view stands in its middle.
    const int x = width < view.width() ? -static_cast<int>((view.width() - width) / 2)
                                       : horizontalScrollBar()->value();
    const int y = height < view.height() ? -static_cast<int>((view.height() - height) / 2)
                                         : verticalScrollBar()->value();
    return {x, y};
}

void TMapView::UpdateScrollBars() {
    const QSize map = MapSize();
    const QSize view = viewport()->size();
    const auto width = static_cast<int>(ToScreen(map.width()));
    const auto height = static_cast<int>(ToScreen(map.height()));
    // A map narrower than the view gets a zero range, and Origin then centres it.
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setSingleStep(std::max(8, static_cast<int>(ToScreen(8))));
    verticalScrollBar()->setSingleStep(std::max(8, static_cast<int>(ToScreen(8))));
}

void TMapView::Invalidate() {
    screenValid_ = false;
    viewport()->update();
}

std::optional<QPoint> TMapView::CellAt(QPoint point) const {
    const QSize map = MapSize();
    const QPoint origin = Origin();
    const int64_t x = ToCells(int64_t{origin.x()} + point.x());
    const int64_t y = ToCells(int64_t{origin.y()} + point.y());
    // Points in the centring margin above or left of the map give no cell, as do those past its
    // right or bottom edge.
    if (int64_t{origin.x()} + point.x() < 0 || int64_t{origin.y()} + point.y() < 0 ||
        x >= map.width() || y >= map.height())
        return std::nullopt;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

QRect TMapView::ScreenRectOf(QPoint cell) const {
    const QPoint origin = Origin();
    const int64_t left = ToScreen(cell.x()) - origin.x();
    const int64_t top = ToScreen(cell.y()) - origin.y();
    // Far out a cell is less than a pixel, so the rectangle is kept at least one pixel wide.
    const int64_t size = std::max<int64_t>(1, ToScreen(1));
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(size),
                 static_cast<int>(size));
}

void TMapView::SetZoomLevel(int level, QPoint anchor) {
    // A clamped level equal to the current one returns early, so ZoomChanged is not emitted.
    level = std::clamp(level, FarthestZoom, NearestZoom);
    if (level == zoom_)
        return;
    // The map point under the anchor, in cells (fractions kept at the finest level).
    const QPoint origin = Origin();
    // Dividing by 2^zoom turns the anchor's map pixel into cells, e.g. pixel 100 at zoom 2 is cell
    // 25.0; multiplying by the new 2^zoom and subtracting the anchor keeps that cell under the
    // pointer.
    const double x = static_cast<double>(origin.x() + anchor.x()) / std::ldexp(1.0, zoom_);
    const double y = static_cast<double>(origin.y() + anchor.y()) / std::ldexp(1.0, zoom_);
    zoom_ = level;
    // Ranges come first so the new scroll values are not clamped to the old zoom's range.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(static_cast<int>(x * std::ldexp(1.0, zoom_)) - anchor.x());
    verticalScrollBar()->setValue(static_cast<int>(y * std::ldexp(1.0, zoom_)) - anchor.y());
    Invalidate();
    emit ZoomChanged(zoom_);
}

void TMapView::CenterOn(QPoint cell) {
    // The scroll bars clamp values out of range, so a cell near an edge leaves the map against
    // that edge.
    horizontalScrollBar()->setValue(static_cast<int>(ToScreen(cell.x())) - viewport()->width() / 2);
    verticalScrollBar()->setValue(static_cast<int>(ToScreen(cell.y())) - viewport()->height() / 2);
}

void TMapView::SetMarkedCell(std::optional<QPoint> cell) {
    if (cell == marked_)
        return;
    marked_ = cell;
    // A position typed far away brings its block into view; one clicked or
    // stepped to within view leaves the map where it is.
    if (marked_ && HasPicture() && !viewport()->rect().contains(ScreenRectOf(*marked_)))
        CenterOn(*marked_);
    // Only a repaint: the outline is drawn over screen_ in paintEvent, so the cached picture stays
    // valid.
    viewport()->update();
}

void TMapView::RedrawBlocks(std::span<const uint32_t> blocks) {
    // Without a valid screen_ the next paintEvent redraws everything anyway.
    if (!HasPicture() || !screenValid_)
        return;
    const MapGeometry& map = store_->Geometry();
    const QRect view = viewport()->rect();
    for (uint32_t block : blocks) {
        if (block >= map.BlockCount())
            continue;
        const QPoint first(static_cast<int>(map.BlockColumnOf(block) * BlockSize),
                           static_cast<int>(map.BlockRowOf(block) * BlockSize));
        const QRect cellRect = ScreenRectOf(first);
        // The block's rectangle runs from its first cell's corner over BlockSize cells, and is at
        // least one pixel even when a block is smaller than a pixel.
        const QRect rect(cellRect.topLeft(),
                         QSize(std::max(1, static_cast<int>(ToScreen(BlockSize))),
                               std::max(1, static_cast<int>(ToScreen(BlockSize)))));
        const QRect visible = rect.intersected(view);
        if (visible.isEmpty())
            continue;
        // Only the visible part is redrawn into screen_ and queued for repainting.
        DrawScreen(visible);
        viewport()->update(visible);
    }
}

void TMapView::DrawScreen(const QRect& rect) {
    const QPoint origin = Origin();
    const QSize map = MapSize();
    const QRgb surroundings = Surroundings.rgb();
    // The cells this rectangle shows, clipped to the map.
    const int64_t firstX = std::max<int64_t>(0, ToCells(int64_t{origin.x()} + rect.left()));
    const int64_t firstY = std::max<int64_t>(0, ToCells(int64_t{origin.y()} + rect.top()));
    const int64_t lastX =
        std::min<int64_t>(map.width() - 1, ToCells(int64_t{origin.x()} + rect.right()));
    const int64_t lastY =
        std::min<int64_t>(map.height() - 1, ToCells(int64_t{origin.y()} + rect.bottom()));
    const bool anyCell = firstX <= lastX && firstY <= lastY;
    // At zoom 0 or nearer each pixel needs its own cell, so cells are rendered; farther out block
    // colours are used and nothing is rendered.
    const bool byCell = zoom_ >= 0;

    CellArea area;
    if (anyCell && byCell) {
        area = {static_cast<uint32_t>(firstX), static_cast<uint32_t>(firstY),
                static_cast<uint32_t>(lastX), static_cast<uint32_t>(lastY)};
        // cells_ is scratch reused between calls, holding the area row by row, area.Width() cells
        // to a row.
        cells_.resize(area.CellCount());
        RenderArea(ViewOf(*store_), *colors_, area, cells_);
    }
    const MapGeometry& geometry = store_->Geometry();
    const auto& colors = ScreenColors();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(screen_.scanLine(y));
        const int64_t mapY = int64_t{origin.y()} + y;
        const int64_t cellY = ToCells(mapY);
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const int64_t mapX = int64_t{origin.x()} + x;
            const int64_t cellX = ToCells(mapX);
            if (mapX < 0 || mapY < 0 || cellX >= map.width() || cellY >= map.height()) {
                line[x] = surroundings;
                continue;
            }
            const uint16_t color =
                byCell ? cells_[static_cast<size_t>(cellY - firstY) * area.Width() +
                                static_cast<size_t>(cellX - firstX)]
                       : (*blockColors_)[geometry.BlockNumber(static_cast<uint32_t>(cellX),
                                                              static_cast<uint32_t>(cellY))];
            // Masking to 15 bits keeps the index below 0x8000, so NoItemColor becomes entry 0x7FFF
            // here.
            line[x] = colors[color & 0x7FFF];
        }
    }
    if (cells_.capacity() > cells_.size() * 2)
        std::vector<uint16_t>().swap(cells_); // no scratch left over from a larger drawing
}

void TMapView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    if (!HasPicture()) {
        painter.fillRect(event->rect(), Surroundings);
        return;
    }
    // screen_ is reallocated only when the viewport size changes, and redrawn whole when it is
    // invalid or resized.
    if (!screenValid_ || screen_.size() != viewport()->size()) {
        if (screen_.size() != viewport()->size())
            screen_ = QImage(viewport()->size(), QImage::Format_RGB32);
        DrawScreen(viewport()->rect());
        screenValid_ = true;
    }
    painter.drawImage(event->rect(), screen_, event->rect());

    if (marked_) {
        // Dividing and multiplying by BlockSize rounds the marked cell down to its block's first
        // cell.
        const uint32_t blockX = static_cast<uint32_t>(marked_->x()) / BlockSize * BlockSize;
        const uint32_t blockY = static_cast<uint32_t>(marked_->y()) / BlockSize * BlockSize;
        QRect block = ScreenRectOf(QPoint(static_cast<int>(blockX), static_cast<int>(blockY)));
        const int size = std::max(1, static_cast<int>(ToScreen(BlockSize)));
        block.setSize(QSize(size, size));
        // Seen from afar a block is a pixel or less: outline a few pixels around it.
        if (size < SmallestOutline)
            block = QRect(block.center() - QPoint(SmallestOutline / 2, SmallestOutline / 2),
                          QSize(SmallestOutline, SmallestOutline));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1));
        // A black outer frame and a yellow inner frame keep the outline visible on both dark and
        // light cells.
        painter.drawRect(block.adjusted(-2, -2, 1, 1));
        painter.setPen(QPen(QColor(255, 230, 0), 1));
        painter.drawRect(block.adjusted(-1, -1, 0, 0));
    }
}

void TMapView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size, and screen_ must be redrawn at the new size.
    UpdateScrollBars();
    Invalidate();
}

void TMapView::scrollContentsBy(int, int) {
    // Scrolling moves Origin, so the whole cached picture is stale; the shift amounts are not
    // used.
    Invalidate();
}

void TMapView::wheelEvent(QWheelEvent* event) {
    wheelSteps_ += event->angleDelta().y();
    // angleDelta counts eighths of a degree, 120 per ordinary notch; smaller deltas from fine
    // wheels add up until a full step, e.g. three events of 40 give one step.
    const int steps = wheelSteps_ / 120;
    if (steps != 0) {
        wheelSteps_ -= steps * 120;
        // Zooms about the pointer, so the cell under it stays in place.
        SetZoomLevel(zoom_ + steps, event->position().toPoint());
    }
    event->accept();
}

void TMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    pressedAt_ = event->position().toPoint();
    // Keeps the press point and the scroll position at that moment; a drag scrolls relative to
    // both rather than by each event's movement.
    scrollAtPress_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    dragging_ = false;
    event->accept();
}

void TMapView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressedAt_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = at - *pressedAt_;
        // A press becomes a drag only after moving the platform's start-drag distance, so a click
        // with slight movement still counts as a click.
        if (!dragging_ && moved.manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        if (dragging_) {
            // The map follows the pointer: moving 10 pixels right lowers the scroll value by 10.
            horizontalScrollBar()->setValue(scrollAtPress_.x() - moved.x());
            verticalScrollBar()->setValue(scrollAtPress_.y() - moved.y());
        }
    }
    const std::optional<QPoint> cell = CellAt(at);
    // Emitted on every move, whether or not a button is down; outside the map it reports (0,0)
    // with false.
    emit CellHovered(cell.value_or(QPoint()), cell.has_value());
    event->accept();
}

void TMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    // Only a press that never turned into a drag reports a clicked cell.
    const bool wasClick = !dragging_;
    pressedAt_.reset();
    dragging_ = false;
    viewport()->setCursor(Qt::CrossCursor);
    if (wasClick && HasPicture()) {
        if (std::optional<QPoint> cell = CellAt(event->position().toPoint()))
            emit CellClicked(static_cast<uint32_t>(cell->x()), static_cast<uint32_t>(cell->y()));
    }
    event->accept();
}

void TMapView::keyPressEvent(QKeyEvent* event) {
    const QPoint middle = viewport()->rect().center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        SetZoomLevel(zoom_ + 1, middle);
        return;
    case Qt::Key_Minus:
        SetZoomLevel(zoom_ - 1, middle);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TMapView::leaveEvent(QEvent* event) {
    // Leaving the view clears the hovered cell.
    emit CellHovered(QPoint(), false);
    QAbstractScrollArea::leaveEvent(event);
}

} // namespace morvane
