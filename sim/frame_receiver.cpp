#include "sim/frame_receiver.h"

#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi::sim {

void FrameReceiver::reject()
{
    partial_.clear();
    deaf_ = true;
}

std::vector<Bytes> FrameReceiver::receive(const std::uint8_t* bytes, std::size_t n, long long nowMs)
{
    std::vector<Bytes> frames;
    if (n == 0) return frames;
    if (heardAnything_ && nowMs - lastByteMs_ > RECEIVER_QUIET_MS) {
        partial_.clear();  // a frame cut by a pause is dropped
        deaf_ = false;
    }
    heardAnything_ = true;
    lastByteMs_ = nowMs;
    for (std::size_t i = 0; i < n && !deaf_; ++i) {
        partial_.push_back(bytes[i]);
        const std::uint8_t length = partial_[0];
        if (length < FRAME_HEADER_LENGTH || length > MAX_FRAME_LENGTH) {
            reject();
        } else if (partial_.size() == length) {
            const std::optional<std::uint8_t> expected = requestFrameLength(partial_[1]);
            if (expected == length && byteSum(partial_.data(), partial_.size()) == 0) {
                frames.push_back(std::move(partial_));
                partial_.clear();
            } else {
                reject();
            }
        }
    }
    return frames;
}

}  // namespace taxi::sim
