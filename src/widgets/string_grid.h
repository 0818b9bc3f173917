#pragma once
// The item grid: a table of text cells addressed as (column, row), with an
// optional fixed first row that cannot be selected and stays in view while
// the other rows scroll, whole-row selection and no editing. While the grid
// has the keyboard focus, its current row carries a focus frame. Every selection the user makes
// (mouse or keyboard) is first offered to OnSelectCell; when that returns false the grid stays
// where it was.

#include <QTableWidget>
#include <functional>

namespace morvane {

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    // The height of every row, the fixed one included.
    static constexpr int RowHeight = 16;

    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString& text);

    int RowCount() const { return rowCount(); }
    void SetRowCount(int rows);

    // 0 or 1: with 1, row 0 is a header that is never selected; making it
    // fixed moves the current row off it without asking OnSelectCell.
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);

    // Selects the cell as a click would: asks OnSelectCell, then moves the
    // current row there. Returns false when the selection was refused (or the
    // row cannot be selected).
    bool SelectCell(int column, int row);

    // Called before the current row moves; false refuses the move.
    std::function<bool(int column, int row)> OnSelectCell;
    // Called for every key pressed in the grid, before the grid handles it.
    std::function<void(int key)> OnKeyDown;
    std::function<void()> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The focus frame spans the row: redrawn whole when focus or row changes.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}

private:
    bool Offer(int column, int row);
    void StyleFixedRow(int row);

    int fixedRows_ = 0;
};

} // namespace morvane
