/*
 * Implements the item grid on a table widget: a delegate draws each cell's text unelided,
 * shrinking the font when needed, and a header view draws row 0's texts above the scrolled rows
 * while the table hides that row. Clicks, drags and the row-moving keys skip the table's own
 * selection and go through SelectCell, which checks the row's range and asks OnSelectCell before
 * moving the current cell. Paint, focus and current-cell handlers together keep a dotted frame
 * around the current row while the grid has the focus.
 */
#include "widgets/string_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace morvane {

namespace {

// Draws a text two pixels from the area's left edge, never elided: a text
// wider than the area is drawn in a smaller size until it fits, so that a
// five-digit ID or "Remove" always shows whole in a narrow column.
void DrawWholeText(QPainter* painter, const QRect& cell, QFont font, const QColor& colour,
                   const QString& text) {
    if (text.isEmpty())
        return;
    const QRect area = cell.adjusted(2, 0, -1, 0);
    // Shrinks in half-point steps and stops at 5 points even if the text still overflows; a font
    // set in pixels reports a point size of -1 and is never shrunk.
    while (QFontMetrics(font).horizontalAdvance(text) > area.width() && font.pointSizeF() > 5.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    painter->save();
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        // The style draws only background and selection; the text is drawn afterwards by
        // DrawWholeText so that it is never elided.
        cell.text.clear();
        // The grid marks the row with the focus as a whole, not cell by cell.
        cell.state &= ~QStyle::State_HasFocus;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        const bool selected = cell.state & QStyle::State_Selected;
        // Text colour: the highlighted text colour on a selected row, else the item's own
        // foreground if it has one, else the palette's text colour.
        DrawWholeText(painter, option.rect, cell.font,
                      selected ? cell.palette.color(QPalette::Active, QPalette::HighlightedText)
                      : index.data(Qt::ForegroundRole).isValid()
                          ? index.data(Qt::ForegroundRole).value<QBrush>().color()
                          : cell.palette.color(QPalette::Text),
                      text);
    }
};

// The fixed first row: drawn above the scrolled rows, so that it stays in
// view however far the list is scrolled. It shows the texts of the grid's
// row 0, which the grid itself keeps hidden.
class FixedRowHeader : public QHeaderView {
public:
    // Sections cannot be clicked or moved, and the header's height matches the grid's rows so that
    // it looks like one of them.
    FixedRowHeader(TStringGrid* grid, int height) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionsMovable(false);
        setFixedHeight(height);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        QStyleOptionHeader frame;
        initStyleOption(&frame);
        frame.rect = rect;
        frame.section = section;
        frame.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &frame, painter, this);
        DrawWholeText(painter, rect, font(), palette().color(QPalette::ButtonText),
                      grid_->Cells(section, 0));
    }

private:
    TStringGrid* grid_;
};

} // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new CellDelegate(this));
    setHorizontalHeader(new FixedRowHeader(this, RowHeight));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setShowGrid(true);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setCornerButtonEnabled(false);
    // The minimum is cleared first so that RowHeight is not held up by a larger minimum section
    // size.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    // The highlighted row stays visible while another control has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

QString TStringGrid::Cells(int column, int row) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCells(int column, int row, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    // Cells are created on first write: a body cell is selectable but not editable, while a new
    // fixed-row cell has StyleFixedRow mark its whole row enabled only.
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
        if (row < fixedRows_)
            StyleFixedRow(row);
        else
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    cell->setText(text);
    // The header draws the fixed row's text, so it must repaint after such a write.
    if (row < fixedRows_)
        horizontalHeader()->viewport()->update();
}

void TStringGrid::SetRowCount(int rows) {
    // Example: with 10 rows and row 8 current, SetRowCount(5) makes row 4 current in the same
    // column, without asking OnSelectCell.
    const int column = currentColumn() < 0 ? 0 : currentColumn();
    const int current = currentRow();
    setRowCount(rows);
    if (current >= rows && rows > fixedRows_)
        setCurrentCell(rows - 1, column);
}

void TStringGrid::StyleFixedRow(int row) {
    for (int column = 0; column < columnCount(); ++column) {
        QTableWidgetItem* cell = item(row, column);
        if (!cell) {
            cell = new QTableWidgetItem;
            setItem(row, column, cell);
        }
        cell->setFlags(Qt::ItemIsEnabled);
    }
}

void TStringGrid::SetFixedRows(int rows) {
    if (rows == fixedRows_)
        return;
    fixedRows_ = rows;
    for (int row = 0; row < rows && row < rowCount(); ++row)
        StyleFixedRow(row);
    // Row 0 is shown by the header, which does not scroll.
    if (rowCount() > 0)
        setRowHidden(0, rows > 0);
    // With no fixed row the header is hidden and row 0 is shown in the table again.
    horizontalHeader()->setVisible(rows > 0);
    // Example: with one fixed row and row 0 current, the current cell moves to row 1; the column
    // is kept, or 0 when none is current.
    if (currentRow() < fixedRows_ && rowCount() > fixedRows_)
        setCurrentCell(fixedRows_, currentColumn() < 0 ? 0 : currentColumn());
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    const int row = currentRow();
    // Without focus, with no current row, or with the current row hidden (row 0 under the header),
    // no frame is drawn.
    if (!hasFocus() || row < 0 || isRowHidden(row))
        return;
    // A dotted frame just inside the row, in the highlighted text's colour so
    // that it shows on the highlight.
    const QRect frame(-horizontalOffset(), rowViewportPosition(row), horizontalHeader()->length(),
                      rowHeight(row));
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
    painter.drawRect(frame.adjusted(1, 1, -3, -3));
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    viewport()->update();
}

bool TStringGrid::Offer(int column, int row) {
    return !OnSelectCell || OnSelectCell(column, row);
}

bool TStringGrid::SelectCell(int column, int row) {
    // The range check comes first, so OnSelectCell is never asked about a fixed or missing cell.
    if (row < fixedRows_ || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    if (!Offer(column, row))
        return false;
    setCurrentCell(row, column);
    return true;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Right and middle clicks, clicks on empty space and clicks on the fixed row are swallowed;
    // the table's own press handling never runs, so it never selects by itself.
    if (!index.isValid() || index.row() < fixedRows_ || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    SelectCell(index.column(), index.row());
    event->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Dragging with the left button offers a row only when the pointer reaches a new one, so
        // OnSelectCell is not asked again for the current row on every move.
        if (index.isValid() && index.row() >= fixedRows_ && index.row() != currentRow())
            SelectCell(index.column(), index.row());
    }
    event->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // Every key reaches OnKeyDown, the sideways keys and those passed on to the table included.
    if (OnKeyDown)
        OnKeyDown(event->key());
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Whole rows are selected: sideways keys change nothing.
        event->accept();
        return;
    default:
        QTableWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Home and End go to the first and last row (the grid selects whole rows).
    const QModelIndex target = moveCursor(action, event->modifiers() | Qt::ControlModifier);
    // Example: with one fixed row and row 1 current, an Up that yields row 0 is raised to row 1,
    // the current row, and nothing moves.
    int row = target.isValid() ? target.row() : currentRow();
    if (row < fixedRows_)
        row = fixedRows_;
    if (row == currentRow() || row >= rowCount())
        return;
    SelectCell(currentColumn() < 0 ? 0 : currentColumn(), row);
}

} // namespace morvane
