// The OpenCV side of the anchor pairs: the library's own calls over our buffers, on one
// thread, so each of our cases can be read as a ratio to it in the same run. Present only
// when the bench is built with OpenCV (KORVALIS_BENCH_OPENCV); without it the anchor cases
// are simply not registered.
#pragma once

#if KORVALIS_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstddef>
#include <cstdint>

namespace anchor {

// Single-threaded, with the library's vector paths on, once per program.
inline void SingleThreaded() {
  static const bool done = [] {
    cv::setNumThreads(0);
    cv::setUseOptimized(true);
    return true;
  }();
  (void)done;
}

// A view of an RGB buffer (no copy).
inline cv::Mat Rgb(const std::uint8_t* bits, int width, int height, std::size_t rowBytes) {
  return cv::Mat(height, width, CV_8UC3, const_cast<std::uint8_t*>(bits), rowBytes);
}

}  // namespace anchor
#endif
