// The live page's news board: whoever changes what the page shows (the panel clock after an
// update, a gauge's drawing after encoding a frame, a request, a reload) posts to it, and every
// stream to a page waits on it for something to send. It carries no news itself, only that there
// is some: each stream looks for what concerns it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace host::serve {

class Bulletin {
  public:
    using Clock = std::chrono::steady_clock;

    // There is news.
    void post() {
        {
            const std::lock_guard lock(mutex_);
            ++posts_;
        }
        posted_.notify_all();
    }

    // Nothing will be posted any more: every wait ends at once.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        posted_.notify_all();
    }

    bool closed() const {
        const std::lock_guard lock(mutex_);
        return closed_;
    }

    // The number of posts so far.
    std::uint64_t posts() const {
        const std::lock_guard lock(mutex_);
        return posts_;
    }

    // Waits until there have been more than `seen` posts, the board is closed, or `deadline`
    // passes; answers the number of posts.
    std::uint64_t wait(std::uint64_t seen, Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        posted_.wait_until(lock, deadline, [&] { return posts_ != seen || closed_; });
        return posts_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::uint64_t posts_ = 0;
    bool closed_ = false;
};

} // namespace host::serve
