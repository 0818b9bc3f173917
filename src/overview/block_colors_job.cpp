/*
 * Copies the statics images into the job when it is built, so its thread renders from bytes the
 * editor can no longer change. Run fills the result, frees the copies and only then flags
 * completion.
 */
#include "overview/block_colors_job.h"

namespace morvane {

BlockColorsJob::BlockColorsJob(const StaticsView& statics, ItemColors colors,
                               std::function<void()> finished)
    : index_(statics.Index.begin(), statics.Index.end()),
      data_(statics.Data.begin(), statics.Data.end()), map_(statics.Map),
      colors_(std::move(colors)), whenFinished_(std::move(finished)),
      total_(statics.Map.BlockColumns()), thread_([this] { Run(); }) {}

BlockColorsJob::~BlockColorsJob() {
    Stop();
    if (thread_.joinable())
        thread_.join();
}

void BlockColorsJob::Run() {
    const StaticsView copy{index_, data_, map_};
    blocks_ = RenderBlockColors(copy, colors_, stop_, [this](uint32_t done, uint32_t) {
        done_.store(done, std::memory_order_relaxed);
    });
    // The images are not needed any more: give their memory back at once.
    ByteBuffer().swap(index_);
    ByteBuffer().swap(data_);
    // The release store pairs with the acquire load in IsFinished, so a caller that sees true also
    // sees blocks_ and colors_ as Run left them.
    finished_.store(true, std::memory_order_release);
    if (whenFinished_)
        whenFinished_();
}

} // namespace morvane
