// An output that takes the blocks of the met file, the met file itself
// among them: one class each. A position computed on a worker makes its
// block's part of the output there (its formatted lines, its counts), which
// the run's writer hands to the output in position order; a position
// computed on the run's thread, and a block that continues an earlier
// file, go to the output's sink whole.
#pragma once

#include <cstddef>
#include <memory>

#include "common/record_sink.hpp"

namespace zarbet {

// One position's part of an output, made from its block where it is
// computed. It keeps its memory from one position to the next.
class block_part : public record_sink {
public:
    block_part() = default;
    block_part(const block_part&) = delete;
    block_part& operator=(const block_part&) = delete;
    virtual ~block_part() = default;
};

class block_output {
public:
    block_output() = default;
    block_output(const block_output&) = delete;
    block_output& operator=(const block_output&) = delete;
    virtual ~block_output() = default;

    // A part for a position in flight, used for one position after another.
    [[nodiscard]] virtual std::unique_ptr<block_part> make_part() const = 0;
    // About the bytes a part holds for a block of count records: what
    // bounds the positions in flight.
    [[nodiscard]] virtual std::size_t part_bytes(long long count) const noexcept = 0;
    // A position's part, in position order; it keeps its memory.
    virtual void write(block_part& part) = 0;
    // Where whole blocks go on the run's thread.
    virtual record_sink& sink() = 0;
};

}  // namespace zarbet
