// The data positions of a run on worker threads: one reader thread hands
// out the positions in order, N workers compute them, each into its own
// slot, and the run's thread takes the slots back in position order to
// write them. As many positions as slots are in flight: the reader waits
// for a free slot, so memory stays bounded whatever the number of positions.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace zarbet {

// What a run does with a position on the threads; Slot holds one position
// from its reading to its writing.
template <class Slot>
class position_work {
public:
    // On the reader thread, positions in order; returns false when the
    // position could not be read (nothing after it is read then).
    virtual bool read(int pos, Slot& slot) = 0;
    // On worker thread worker (0 to N-1); returns false when it failed.
    virtual bool compute(int worker, int pos, Slot& slot) = 0;

protected:
    position_work() = default;
    position_work(const position_work&) = default;
    position_work& operator=(const position_work&) = default;
    ~position_work() = default;
};

template <class Slot>
class position_threads {
public:
    // Positions first to last on workers threads, slots.size() in flight.
    position_threads(position_work<Slot>& work, std::vector<Slot>& slots, int first, int last,
                     int workers)
        : work_(work), slots_(slots), first_(first), last_(last), state_(slots.size(), is_free)
    {
        next_compute_ = first;
        read_upto_ = first - 1;
        threads_.emplace_back([this] { read_all(); });
        for (int w = 0; w < workers; ++w) threads_.emplace_back([this, w] { compute_all(w); });
    }
    ~position_threads() { stop(); }
    position_threads(const position_threads&) = delete;
    position_threads& operator=(const position_threads&) = delete;

    // Waits for position pos, the one after the last taken; false when it
    // failed to be read or computed.
    bool take(int pos, Slot*& slot)
    {
        std::unique_lock lock(m_);
        const std::size_t i = index(pos);
        ready_.wait(lock, [&] { return state_[i] == done || state_[i] == failed; });
        slot = &slots_[i];
        return state_[i] == done;
    }
    // The slot of a position taken and written goes back to the reader.
    void give_back(int pos)
    {
        {
            const std::lock_guard lock(m_);
            state_[index(pos)] = is_free;
        }
        changed_.notify_all();
    }
    // Ends every thread: what they have not done is dropped.
    void stop() noexcept
    {
        {
            const std::lock_guard lock(m_);
            cancel_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_) {
            if (t.joinable()) t.join();
        }
    }

private:
    enum state : unsigned char { is_free, reading, is_read, unreadable, computing, done, failed };

    [[nodiscard]] std::size_t index(int pos) const noexcept
    {
        return static_cast<std::size_t>(pos - first_) % slots_.size();
    }

    void read_all()
    {
        for (int pos = first_; pos <= last_; ++pos) {
            const std::size_t i = index(pos);
            {
                std::unique_lock lock(m_);
                changed_.wait(lock, [&] { return cancel_ || state_[i] == is_free; });
                if (cancel_) break;
                state_[i] = reading;
            }
            bool ok = false;
            try {
                ok = work_.read(pos, slots_[i]);
            } catch (...) {
                ok = false;
            }
            {
                const std::lock_guard lock(m_);
                state_[i] = ok ? is_read : unreadable;
                read_upto_ = pos;
                if (!ok) reader_done_ = true;
            }
            changed_.notify_all();
            if (!ok) return;
        }
        {
            const std::lock_guard lock(m_);
            reader_done_ = true;
        }
        changed_.notify_all();
    }

    void compute_all(int worker)
    {
        for (;;) {
            int pos = 0;
            std::size_t i = 0;
            {
                std::unique_lock lock(m_);
                changed_.wait(lock, [&] {
                    return cancel_ || next_compute_ > last_ || next_compute_ <= read_upto_ ||
                           reader_done_;
                });
                if (cancel_ || next_compute_ > last_ || next_compute_ > read_upto_) return;
                pos = next_compute_++;
                i = index(pos);
                if (state_[i] == unreadable) {
                    state_[i] = failed;
                    ready_.notify_all();
                    continue;
                }
                state_[i] = computing;
            }
            bool ok = false;
            try {
                ok = work_.compute(worker, pos, slots_[i]);
            } catch (...) {
                ok = false;
            }
            {
                const std::lock_guard lock(m_);
                state_[i] = ok ? done : failed;
            }
            ready_.notify_all();
        }
    }

    position_work<Slot>& work_;
    std::vector<Slot>& slots_;
    const int first_, last_;
    std::mutex m_;
    std::condition_variable changed_;  // a slot freed or read, or the end
    std::condition_variable ready_;    // a slot done
    std::vector<state> state_;
    int next_compute_ = 0;      // the next position a worker takes
    int read_upto_ = 0;         // the last position the reader finished
    bool reader_done_ = false;  // no further position will be read
    bool cancel_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zarbet
