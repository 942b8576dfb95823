// Scratch arrays of doubles for the spline and Bezier kernels: small sizes
// live on the stack, larger ones on the heap. Evaluation runs in the inner
// loops of flattening, projection and integration, where a heap allocation per
// call would dominate.
#pragma once

#include <cstddef>
#include <vector>

template <std::size_t Local = 96>
class PathScratch {
public:
    explicit PathScratch(std::size_t size)
    {
        if (size > Local) {
            heap_.assign(size, 0.0);
            data_ = heap_.data();
        } else {
            data_ = local_;
        }
    }
    PathScratch(const PathScratch&) = delete;
    PathScratch& operator=(const PathScratch&) = delete;

    double* data() { return data_; }
    double& operator[](std::size_t i) { return data_[i]; }

private:
    double local_[Local];
    std::vector<double> heap_;
    double* data_;
};
