#pragma once
// The map window: the loaded statics seen from above, the block at the current
// position outlined; a click on a cell hands that cell over (the main window
// puts it into the position fields and searches). The first picture of a map
// is worked out on a worker thread while a progress bar runs; afterwards only
// the blocks that change are drawn again. Its place and size are kept in the
// settings file, section "Map".

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "mapdata/settings_store.h"
#include "overview/block_colors_job.h"
#include "overview/item_colors.h"
#include "widgets/user_messages.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace morvane {

class StaticsStore;
class TMapView;

inline constexpr const char* MapWindowCaption = "Map";
inline constexpr const char* MapSection = "Map";

class TMapWindow : public QWidget {
    Q_OBJECT
public:
    TMapWindow(const StaticsStore& store, TDaten& settings, UserMessages& messages,
               QWidget* parent = nullptr);
    ~TMapWindow() override;

    TMapView* MapView;
    QLabel* Message;            // what the window needs, when it cannot draw
    QPushButton* OptionsButton; // beside the message: opens "Options"
    QProgressBar* Progress;     // while the first picture is worked out
    QLabel* StatusLine;         // the cell under the pointer and the zoom

    // Ctrl+M: shows the window (where it was last time) and raises it; reads
    // the colour source from the settings and draws the map when it is not
    // drawn yet or its colours came from other files.
    void ShowMap();
    // A Load replaced the statics: draw everything again.
    void StaticsReloaded();
    // The records of these blocks changed: draw just them again.
    void BlocksChanged(std::span<const uint32_t> blocks);
    // The position fields' texts (numbers as the Search reads them).
    void SetPosition(const QString& x, const QString& y);

    // Where the window opens when the settings hold no place for it: on the
    // screen's `room`, beside the main window's frame `owner` when there is
    // room for the window at its smallest size there, else on the right
    // covering as little of the main window as it can.
    static QRect FirstPlace(const QRect& room, const QRect& owner);

    // True while the first picture is being worked out.
    bool IsDrawing() const { return job_ != nullptr; }
    // True once a picture of the loaded statics is on screen.
    bool HasPicture() const { return blockColors_.has_value(); }

signals:
    // A cell of the map was clicked.
    void CellChosen(uint32_t x, uint32_t y);
    // The user asked for the "Options" dialog.
    void OptionsRequested();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the item colours come from: the radar colour file, else the art files.
    struct ColorSource {
        std::string RadarColors;
        std::string Art;
        std::string ArtIndex;
        bool IsNone() const { return RadarColors.empty() && (Art.empty() || ArtIndex.empty()); }
        friend bool operator==(const ColorSource&, const ColorSource&) = default;
    };
    ColorSource SourceInSettings() const;
    // Draws the map when it is not drawn yet for these statics and colours,
    // or says what is missing.
    void Refresh();
    void Start();
    void JobFinished();
    void ShowProblem(const QString& text);
    void ShowStatus(std::optional<QPoint> cell);
    void RestoreGeometry();
    void SaveGeometry();

    const StaticsStore& store_;
    TDaten& settings_;
    UserMessages& messages_;

    std::optional<ColorSource> source_; // of colors_
    std::optional<ItemColors> colors_;  // lent to the job while it runs
    std::optional<std::vector<uint16_t>> blockColors_;
    uint64_t drawnGeneration_ = 0; // the Load the picture shows
    std::unique_ptr<BlockColorsJob> job_;
    uint64_t jobGeneration_ = 0;
    bool startAgain_ = false;             // the job's statics were replaced meanwhile
    std::set<uint32_t> changedMeanwhile_; // blocks edited while the job ran
    QString positionX_;
    QString positionY_;
    QTimer* progressTimer_;
    QTimer* geometryTimer_;
    bool geometryRestored_ = false;
    QRect lastSaved_;
};

} // namespace morvane
