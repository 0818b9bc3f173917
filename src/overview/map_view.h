#pragma once
// The map picture of the map window: scrollable, zoomed in steps of two with
// the mouse wheel (1:16 up to 4 screen pixels per cell), panned by dragging;
// a click names the cell under the pointer. From 1 screen pixel per cell up
// the cells are drawn from the statics as they are shown; further out each
// screen pixel takes the colour of its block (the colour of the block's
// highest item), worked out once for the whole map.
//
// What is on screen is kept as one screen-sized image; a changed block is
// drawn again into it alone.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "overview/item_colors.h"

namespace morvane {

class StaticsStore;

class TMapView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Zoom levels: screen pixels per cell = 2^level.
    static constexpr int FarthestZoom = -4;
    static constexpr int NearestZoom = 2;
    static constexpr int FirstZoom = -3; // 1:8

    explicit TMapView(QWidget* parent = nullptr);

    // What to draw: the store's images (read when painting, on this thread),
    // the item colours and the colour of every block by block number. Null
    // pointers draw nothing.
    void SetPicture(const StaticsStore* store, ItemColors* colors,
                    const std::vector<uint16_t>* blockColors);
    // Draws the given blocks again after their records changed.
    void RedrawBlocks(std::span<const uint32_t> blocks);

    int ZoomLevel() const { return zoom_; }
    // Zooms so that the cell under `anchor` (a viewport point) stays under it.
    void SetZoomLevel(int level, QPoint anchor);
    // Scrolls so that the cell is in the middle of the view.
    void CenterOn(QPoint cell);

    // The cell whose block is outlined, if any; the view scrolls to it when
    // it lies outside.
    void SetMarkedCell(std::optional<QPoint> cell);
    std::optional<QPoint> MarkedCell() const { return marked_; }

    // The cell under a viewport point, if the point lies on the map.
    std::optional<QPoint> CellAt(QPoint viewportPoint) const;
    // The viewport rectangle a cell covers (at least one pixel).
    QRect ScreenRectOf(QPoint cell) const;
    // The picture as last drawn, without the outline.
    const QImage& Screen() const { return screen_; }

signals:
    void CellClicked(uint32_t x, uint32_t y);
    // The cell under the pointer; onMap false when the pointer left the map.
    void CellHovered(QPoint cell, bool onMap);
    void ZoomChanged(int level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool HasPicture() const;
    QSize MapSize() const; // in cells
    // Map pixels (at the current zoom) of a cell's top-left corner, and back.
    int64_t ToScreen(int64_t cells) const;
    int64_t ToCells(int64_t pixels) const;
    // The map pixel shown at viewport (0, 0).
    QPoint Origin() const;
    void UpdateScrollBars();
    void Invalidate();
    // Draws the viewport rectangle into the screen image.
    void DrawScreen(const QRect& rect);

    const StaticsStore* store_ = nullptr;
    ItemColors* colors_ = nullptr;
    const std::vector<uint16_t>* blockColors_ = nullptr;
    int zoom_ = FirstZoom;
    // The scroll position of the last picture, and the size of its map.
    QSize placeMap_;
    QPoint place_;
    std::optional<QPoint> marked_;
    QImage screen_;
    bool screenValid_ = false;
    std::vector<uint16_t> cells_; // scratch for the cells of one drawing

    // Dragging: where the button went down, and the scroll position then.
    std::optional<QPoint> pressedAt_;
    QPoint scrollAtPress_;
    bool dragging_ = false;
    int wheelSteps_ = 0;
};

} // namespace morvane
