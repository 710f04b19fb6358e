// Work over a large list split into slices, one thread each. Opening a large collection touches
// hundreds of megabytes of fresh memory, which on a virtual machine costs more than the work done
// in it; spread over threads, that cost is shared.
#pragma once

#include <cstddef>
#include <functional>

namespace tessalo {

// How many slices `count` items make with at least `perSlice` in each, at most one per processor,
// and at least one.
std::size_t sliceCount(std::size_t count, std::size_t perSlice);

// Runs work(slice) for every slice below `slices`, slice 0 on this thread and each other on a
// thread of its own (on this one when the system will start no more); returns once all have
// ended, rethrowing the first failure.
void forEachSlice(std::size_t slices, const std::function<void(std::size_t slice)>& work);

}  // namespace tessalo
