#pragma once
// The colours of a whole map's blocks, worked out on a thread of its own from
// a copy of the statics images, so that the editor may go on changing its
// images meanwhile. The copy lives only as long as the job.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "mapdata/byte_buffer.h"
#include "overview/overview_render.h"

namespace morvane {

class BlockColorsJob {
public:
    // Starts at once. `finished` runs on the job's thread when the job ends,
    // whether it got to the end or was stopped.
    BlockColorsJob(const StaticsView& statics, ItemColors colors, std::function<void()> finished);
    // Stops the job and waits for its thread.
    ~BlockColorsJob();
    BlockColorsJob(const BlockColorsJob&) = delete;
    BlockColorsJob& operator=(const BlockColorsJob&) = delete;

    // Asks the job to stop; it ends soon after, without a result.
    void Stop() { stop_ = true; }
    bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
    // Block columns done so far, and their number.
    uint32_t Done() const { return done_.load(std::memory_order_relaxed); }
    uint32_t Total() const { return total_; }

    // Once finished: the block colours (nothing when stopped) and the item
    // colours, with every graphic met so far worked out.
    std::optional<std::vector<uint16_t>> TakeBlockColors() { return std::move(blocks_); }
    ItemColors TakeItemColors() { return std::move(colors_); }

private:
    void Run();

    ByteBuffer index_;
    ByteBuffer data_;
    MapGeometry map_;
    ItemColors colors_;
    std::function<void()> whenFinished_;
    std::optional<std::vector<uint16_t>> blocks_;
    const uint32_t total_;
    std::atomic<uint32_t> done_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_; // last: starts once everything it uses exists
};

} // namespace morvane
