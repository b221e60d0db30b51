// One scan on an open device: settings applied, frames read and assembled. Runs on
// whatever thread calls it; Cancel may come from any thread.
#pragma once

#include <atomic>
#include <functional>

#include "scanning/sane/SaneDevice.h"

namespace scanning {

// percent: -1 unknown, 0..100.
using ProgressFn = std::function<void(int percent)>;

// Our own flag decides "cancelled": a cancel from another thread can make a backend end
// the frame early with a plain end-of-data, which must never pass for a finished image.
ScanOutcome RunScan(SaneDevice& device, const ScanRequest& request, const std::atomic<bool>& cancel,
                    const ProgressFn& progress, ScanImage& out);

// "The scanner reported a problem: <text>."
std::string DeviceProblemText(ISaneApi& api, SANE_Status status);

}  // namespace scanning
