// Area averaging: the smooth shrink used for every view repaint and preview.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_halve.h"
#include "imaging/kit/kit_kernels.h"
#include "imaging/kit/kit_resample.h"
#include "imaging/kit/kit_resample_internal.h"
#include "imaging/kit/kit_resample_simd.h"

namespace kit {
namespace detail {

bool ValidateResample(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight, std::size_t srcRowBytes,
                      const std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight, std::size_t dstRowBytes,
                      int bits) {
  if (!src || !dst || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0)
    return Fail(kErrNoPixels, "no pixels or an empty size");
  if (bits != 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Fail(kErrUnsupported, "unsupported pixel size");
  const KitLimits limits = GetKitLimits();
  if (srcWidth > limits.maxSide || srcHeight > limits.maxSide || dstWidth > limits.maxSide ||
      dstHeight > limits.maxSide)
    return Fail(kErrTooLarge, "picture side beyond the limit");
  auto rowNeeds = [bits](std::uint64_t w) { return bits == 1 ? (w + 7) / 8 : w * static_cast<unsigned>(bits / 8); };
  if (srcRowBytes < rowNeeds(srcWidth) || dstRowBytes < rowNeeds(dstWidth))
    return Fail(kErrBadArgument, "row length shorter than the width");
  return true;
}

bool AreaAverager::Init(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth, unsigned dstHeight, int channels) {
  m_sw = srcWidth;
  m_sh = srcHeight;
  m_dw = dstWidth;
  m_dh = dstHeight;
  m_channels = channels;
  // Horizontal sums are at most sw * 255 and must fit 32 bits.
  if (srcWidth > (1u << 24)) return Fail(kErrTooLarge, "picture too wide to average");
  if (!m_start.Allocate(m_dw) || !m_count.Allocate(m_dw) || !m_offset.Allocate(m_dw)) return false;
  std::uint64_t totalTaps = 0;
  for (unsigned x = 0; x < m_dw; ++x) {
    const std::uint64_t lo = static_cast<std::uint64_t>(x) * m_sw, hi = lo + m_sw;
    const unsigned s0 = static_cast<unsigned>(lo / m_dw), s1 = static_cast<unsigned>((hi - 1) / m_dw);
    m_start[x] = s0;
    m_count[x] = s1 - s0 + 1;
    m_offset[x] = static_cast<std::uint32_t>(totalTaps);
    totalTaps += m_count[x];
  }
  if (totalTaps > 0xFFFFFFFFull) return Fail(kErrTooLarge, "too many averaging taps");
  if (!m_weights.Allocate(totalTaps)) return false;
  for (unsigned x = 0; x < m_dw; ++x) {
    const std::uint64_t lo = static_cast<std::uint64_t>(x) * m_sw, hi = lo + m_sw;
    for (std::uint32_t i = 0; i < m_count[x]; ++i) {
      const std::uint64_t a = static_cast<std::uint64_t>(m_start[x] + i) * m_dw, b = a + m_dw;
      m_weights[m_offset[x] + i] = static_cast<std::uint32_t>((b < hi ? b : hi) - (a > lo ? a : lo));
    }
  }
  const std::uint64_t n = static_cast<std::uint64_t>(m_dw) * m_channels;
  return m_rowSums.Allocate(n) && m_acc.Allocate(n) && m_out.Allocate(n);
}

void AreaAverager::FilterRow(const std::uint8_t* row) {
  const int ch = m_channels;
  std::uint32_t* sums = m_rowSums.Get();
  for (unsigned x = 0; x < m_dw; ++x) {
    const std::uint8_t* p = row + static_cast<std::size_t>(m_start[x]) * ch;
    const std::uint32_t* w = m_weights.Get() + m_offset[x];
    const std::uint32_t count = m_count[x];
    std::uint32_t* out = sums + static_cast<std::size_t>(x) * ch;
    if (ch == 3) {
      std::uint32_t r = 0, g = 0, b = 0;
      for (std::uint32_t i = 0; i < count; ++i, p += 3) {
        r += w[i] * p[0];
        g += w[i] * p[1];
        b += w[i] * p[2];
      }
      out[0] = r;
      out[1] = g;
      out[2] = b;
    } else {
      for (int c = 0; c < ch; ++c) {
        std::uint32_t s = 0;
        for (std::uint32_t i = 0; i < count; ++i) s += w[i] * p[static_cast<std::size_t>(i) * ch + c];
        out[c] = s;
      }
    }
  }
}

void AreaAverager::Accumulate(std::uint32_t w) {
  // The overlap is at most dh, which fits 32 bits: a widening 32 x 32 multiply.
  const std::size_t n = static_cast<std::size_t>(m_dw) * m_channels;
  const std::uint32_t* sums = m_rowSums.Get();
  std::uint64_t* acc = m_acc.Get();
  for (std::size_t k = 0; k < n; ++k) acc[k] += static_cast<std::uint64_t>(w) * sums[k];
}

void AreaAverager::RoundAccumulated() {
  // Sums stay below 2^53, so the double quotient is exact to well under the gap between a
  // true value and the next .5; halves themselves are exact and round up.
  const std::size_t n = static_cast<std::size_t>(m_dw) * m_channels;
  const double total = static_cast<double>(m_sw) * static_cast<double>(m_sh);
  std::uint8_t* out = m_out.Get();
  for (std::size_t k = 0; k < n; ++k) {
    const double q = static_cast<double>(static_cast<std::int64_t>(m_acc[k])) / total;
    out[k] = static_cast<std::uint8_t>(static_cast<unsigned>(q + 0.5));
  }
}

void AreaAverager::AverageRows(const std::uint8_t* const* rows, const std::uint32_t* weights, int count,
                               std::uint8_t* out) {
  const std::size_t n = static_cast<std::size_t>(m_dw) * m_channels;
  for (std::size_t k = 0; k < n; ++k) m_acc[k] = 0;
  for (int r = 0; r < count; ++r) {
    FilterRow(rows[r]);
    Accumulate(weights[r]);
  }
  RoundAccumulated();
  std::memcpy(out, m_out.Get(), n);
}

}  // namespace detail

void HalveRgbRow(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint8_t* out) {
  const std::size_t done = VectorKernelsOn() ? simd::HalveRgb(a, b, n, out) : 0;
  for (std::size_t i = done; i < n; ++i) {
    const std::uint8_t* p = a + 6 * i;
    const std::uint8_t* q = b + 6 * i;
    for (int c = 0; c < 3; ++c)
      out[3 * i + c] = static_cast<std::uint8_t>((p[c] + p[c + 3] + q[c] + q[c + 3] + 2) >> 2);
  }
}

namespace {

// Output row oy of dh over sh source rows covers rows [first, first + count), the returned
// count; each row's overlap with it, in 1/dh rows, goes to `weights` (room for the most
// rows any output row covers).
int RowsCovered(unsigned oy, unsigned sh, unsigned dh, unsigned* first, std::uint32_t* weights) {
  const std::uint64_t lo = static_cast<std::uint64_t>(oy) * sh, hi = lo + sh;
  const unsigned s0 = static_cast<unsigned>(lo / dh), s1 = static_cast<unsigned>((hi - 1) / dh);
  int count = 0;
  for (unsigned s = s0; s <= s1; ++s, ++count) {
    const std::uint64_t a = static_cast<std::uint64_t>(s) * dh, b = a + dh;
    weights[count] = static_cast<std::uint32_t>((b < hi ? b : hi) - (a > lo ? a : lo));
  }
  *first = s0;
  return count;
}

// The most source rows one of dh output rows over sh source rows covers.
unsigned MostRowsCovered(unsigned sh, unsigned dh) {
  unsigned most = 0;
  for (unsigned oy = 0; oy < dh; ++oy) {
    const std::uint64_t lo = static_cast<std::uint64_t>(oy) * sh, hi = lo + sh;
    const unsigned span = static_cast<unsigned>((hi - 1) / dh - lo / dh) + 1;
    if (span > most) most = span;
  }
  return most;
}

// The vector form of the exact average for RGB: each output row first sums its source rows
// with their vertical weights (one contiguous pass), then each output pixel weighs the
// columns it covers. The integer the portable form accumulates is the same, only summed in
// another order, and it is rounded the same way. The sums are doubles holding whole numbers
// below 2^53 (checked by the caller), so none of that arithmetic rounds.
class VectorAreaShrink {
public:
  [[nodiscard]] bool Init(unsigned sw, unsigned sh, unsigned dw, unsigned dh);
  void Run(const std::uint8_t* src, std::size_t srcRowBytes, std::uint8_t* dst, std::size_t dstRowBytes);
  // One output row from the `count` source rows it covers, with their vertical weights.
  void OutputRow(const std::uint8_t* const* rows, const std::uint32_t* weights, int count, std::uint8_t* out);

private:
  unsigned m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
  unsigned m_taps = 0;             // columns every output pixel weighs (the widest cover)
  Scratch<std::uint32_t> m_first;  // first of them; weights past the cover are 0
  Scratch<double> m_weights;       // m_taps per output pixel, in 1/dw pixels
  Scratch<double> m_sums;          // one output row's columns, weighted over its rows
  Scratch<const std::uint8_t*> m_rows;
  Scratch<std::uint32_t> m_rowWeights;
  Scratch<std::uint8_t> m_out;
};

bool VectorAreaShrink::Init(unsigned sw, unsigned sh, unsigned dw, unsigned dh) {
  m_sw = sw;
  m_sh = sh;
  m_dw = dw;
  m_dh = dh;
  auto cover = [](std::uint64_t i, std::uint64_t from, std::uint64_t to, unsigned* s0, unsigned* s1) {
    const std::uint64_t lo = i * from, hi = lo + from;
    *s0 = static_cast<unsigned>(lo / to);
    *s1 = static_cast<unsigned>((hi - 1) / to);
  };
  unsigned s0 = 0, s1 = 0;
  for (unsigned x = 0; x < dw; ++x) {
    cover(x, sw, dw, &s0, &s1);
    if (s1 - s0 + 1 > m_taps) m_taps = s1 - s0 + 1;
  }
  const unsigned rowsMax = MostRowsCovered(sh, dh);
  const std::uint64_t n = 3ull * sw;
  if (!m_first.Allocate(dw) || !m_weights.Allocate(static_cast<std::uint64_t>(dw) * m_taps) ||
      !m_sums.Allocate(n + 4) || !m_rows.Allocate(rowsMax) || !m_rowWeights.Allocate(rowsMax) ||
      !m_out.Allocate(3ull * dw + 1))
    return false;
  for (unsigned x = 0; x < dw; ++x) {
    cover(x, sw, dw, &s0, &s1);
    // Every pixel reads m_taps columns; near the right edge they start further left, the
    // columns before the cover getting weight 0.
    const unsigned first = s0 + m_taps <= sw ? s0 : sw - m_taps;
    m_first[x] = first;
    const std::uint64_t lo = static_cast<std::uint64_t>(x) * sw, hi = lo + sw;
    for (unsigned t = 0; t < m_taps; ++t) {
      const std::uint64_t a = static_cast<std::uint64_t>(first + t) * dw, b = a + dw;
      const std::uint64_t from = a > lo ? a : lo, to = b < hi ? b : hi;
      m_weights[static_cast<std::size_t>(x) * m_taps + t] = to > from ? static_cast<double>(to - from) : 0.0;
    }
  }
  return true;
}

void VectorAreaShrink::OutputRow(const std::uint8_t* const* rows, const std::uint32_t* weights, int count,
                                 std::uint8_t* out) {
  const double total = static_cast<double>(m_sw) * static_cast<double>(m_sh);
  simd::AreaColumnSums(rows, weights, count, 3ull * m_sw, m_sums.Get());
  // The pixels are stored four bytes at a time: into a row with a spare byte, then copied.
  simd::AreaPixels(m_sums.Get(), m_first.Get(), m_weights.Get(), m_taps, m_dw, total, m_out.Get());
  std::memcpy(out, m_out.Get(), 3ull * m_dw);
}

void VectorAreaShrink::Run(const std::uint8_t* src, std::size_t srcRowBytes, std::uint8_t* dst,
                           std::size_t dstRowBytes) {
  for (unsigned oy = 0; oy < m_dh; ++oy) {
    unsigned s0 = 0;
    const int count = RowsCovered(oy, m_sh, m_dh, &s0, m_rowWeights.Get());
    for (int r = 0; r < count; ++r) m_rows[r] = src + (s0 + static_cast<std::size_t>(r)) * srcRowBytes;
    OutputRow(m_rows.Get(), m_rowWeights.Get(), count, dst + oy * dstRowBytes);
  }
}

// The vector form's sums must stay exact: a weighted column below 2^31, and every quantity
// of the rounding (up to 511 * sw * sh) below 2^53.
bool VectorAreaFits(unsigned sw, unsigned sh) {
  return static_cast<std::uint64_t>(sh) * 255 < (1ull << 31) &&
         static_cast<double>(sw) * static_cast<double>(sh) * 511.0 < 9007199254740992.0;
}

}  // namespace

bool ShrinkAreaAverage(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight, std::size_t srcRowBytes,
                       std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight, std::size_t dstRowBytes,
                       int bytesPerPixel, int weighting) {
  ClearKitError();
  if (!detail::ValidateResample(src, srcWidth, srcHeight, srcRowBytes, dst, dstWidth, dstHeight, dstRowBytes,
                                bytesPerPixel * 8))
    return false;
  if (weighting != 1) return Fail(kErrUnsupported, "only fractional weighting is offered");
  if (bytesPerPixel == 3 && srcWidth == 2ull * dstWidth && srcHeight == 2ull * dstHeight) {
    // An exact half: every output pixel is a whole 2 x 2 block, average (sum + 2) / 4.
    for (unsigned y = 0; y < dstHeight; ++y) {
      const std::uint8_t* a = src + 2ull * y * srcRowBytes;
      HalveRgbRow(a, a + srcRowBytes, dstWidth, dst + y * dstRowBytes);
    }
    return true;
  }
  if (bytesPerPixel == 3 && VectorKernelsOn() && VectorAreaFits(srcWidth, srcHeight)) {
    VectorAreaShrink shrink;
    if (!shrink.Init(srcWidth, srcHeight, dstWidth, dstHeight)) return false;
    shrink.Run(src, srcRowBytes, dst, dstRowBytes);
    return true;
  }
  detail::AreaAverager averager;
  if (!averager.Init(srcWidth, srcHeight, dstWidth, dstHeight, bytesPerPixel)) return false;
  const std::size_t outBytes = static_cast<std::size_t>(dstWidth) * bytesPerPixel;
  return averager.Run([&](unsigned s) { return src + s * srcRowBytes; },
                      [&](unsigned y, const std::uint8_t* row) {
                        std::uint8_t* d = dst + y * dstRowBytes;
                        for (std::size_t k = 0; k < outBytes; ++k) d[k] = row[k];
                      });
}

// ---- rows as they come ----

namespace {

// Writes output rows from the source rows they cover, in the form ShrinkAreaAverage would
// choose (Vector or Portable; the exact half needs no working memory of its own). Each
// worker thread has one, as its sums and scratch rows are its own.
struct RowWriter {
  bool vectorForm = false;
  VectorAreaShrink vector;
  detail::AreaAverager portable;
  Scratch<const std::uint8_t*> covered;
  Scratch<std::uint32_t> weights;

  [[nodiscard]] bool Init(bool useVector, unsigned sw, unsigned sh, unsigned dw, unsigned dh, unsigned most) {
    vectorForm = useVector;
    if (!covered.Allocate(most) || !weights.Allocate(most)) return false;
    return useVector ? vector.Init(sw, sh, dw, dh) : portable.Init(sw, sh, dw, dh, 3);
  }
  // Output row oy of dh over sh source rows; `slot` gives where source row s is held.
  template <typename Slot>
  void Write(unsigned oy, unsigned sh, unsigned dh, Slot slot, std::uint8_t* out) {
    unsigned first = 0;
    const int count = RowsCovered(oy, sh, dh, &first, weights.Get());
    for (int r = 0; r < count; ++r) covered[r] = slot(first + static_cast<unsigned>(r));
    if (vectorForm)
      vector.OutputRow(covered.Get(), weights.Get(), count, out);
    else
      portable.AverageRows(covered.Get(), weights.Get(), count, out);
  }
};

// Below this many source pixels the rows are shrunk on the decoder's own thread: the
// threads would cost more than they save.
constexpr std::uint64_t kThreadedPixels = 4'000'000;
// Source rows held beyond those one output row covers, so the decoder runs ahead of the
// workers instead of waiting for each output row.
constexpr unsigned kRowsAhead = 256;
// Output rows queued before an idle worker is woken, and the most a worker takes at once.
constexpr unsigned kRowsPerWake = 16;

}  // namespace

// The forms are those ShrinkAreaAverage chooses between, on the same conditions, each given
// the rows one output row covers; the source rows wait in a ring of as many rows as the
// most any output row covers (plus kRowsAhead when workers write the rows).
//
// With workers, the decoder's thread only queues each output row its last source row
// completes; the workers write them in any order. A ring slot is filled again only once
// every output row that reads its old row is written, and the last source row waits until
// every output row is, so the caller sees the same finished picture either way.
struct AreaShrinkRows::State {
  enum class Form { Half, Rows };
  Form form = Form::Rows;
  unsigned sw = 0, sh = 0, dw = 0, dh = 0;
  std::uint8_t* dst = nullptr;
  std::uint8_t* copy = nullptr;  // see AlsoWriteTo
  std::size_t dstRowBytes = 0;
  std::size_t rowBytes = 0;
  unsigned ring = 0;
  Scratch<std::uint8_t> rows;
  unsigned received = 0;  // source rows done
  unsigned queued = 0;    // output rows whose source rows have all come
  RowWriter writer;       // only without workers

  struct Worker {
    RowWriter writer;
    std::thread thread;
  };
  std::vector<std::unique_ptr<Worker>> workers;
  // Waking a thread costs several microseconds, so the workers are woken for a batch of
  // rows, and the decoder only when what it waits for has happened.
  mutable std::mutex mutex;
  std::condition_variable rowsQueued;   // to the workers
  std::condition_variable rowsWritten;  // to the decoder
  unsigned taken = 0;                   // output rows a worker has begun
  // Every output row below this is written. Changed under the mutex; the decoder reads it
  // without, to see that a slot is free without waiting its turn for the mutex.
  std::atomic<unsigned> writtenBelow{0};
  std::vector<bool> written;
  unsigned idleWorkers = 0;
  enum class Wait { None, Slot, All } decoderWaits = Wait::None;
  unsigned slotWanted = 0;  // with Wait::Slot: the source row the decoder would store
  bool stopping = false;

  ~State() { StopWorkers(); }
  // Stops and joins the workers' threads, those started only: a worker whose thread never
  // started (its start failed, or Init failed before the starts) has nothing to join.
  void StopWorkers() noexcept {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    rowsQueued.notify_all();
    for (auto& w : workers)
      if (w->thread.joinable()) w->thread.join();
    workers.clear();
    stopping = false;
  }

  std::uint8_t* Slot(unsigned s) { return rows.Get() + static_cast<std::size_t>(s % ring) * rowBytes; }
  // The last source row output row oy covers: the row that completes it.
  unsigned LastRowOf(unsigned oy) const {
    return static_cast<unsigned>(((static_cast<std::uint64_t>(oy) + 1) * sh - 1) / dh);
  }
  unsigned FirstRowOf(unsigned oy) const { return static_cast<unsigned>(static_cast<std::uint64_t>(oy) * sh / dh); }
  void WriteRow(RowWriter& w, unsigned oy) {
    std::uint8_t* out = dst + oy * dstRowBytes;
    if (form == Form::Half)
      HalveRgbRow(Slot(2 * oy), Slot(2 * oy + 1), dw, out);
    else
      w.Write(
          oy, sh, dh, [this](unsigned s) { return Slot(s); }, out);
    if (copy) std::memcpy(copy + oy * dstRowBytes, out, 3ull * dw);
  }
  bool StartWorkers(unsigned count, bool useVector);
  void Work(Worker& me);
  // Source row s may go into its slot: the row it replaces is no longer read.
  bool SlotFree(unsigned s) const {
    const unsigned below = writtenBelow.load(std::memory_order_acquire);
    return s < ring || below >= dh || s - ring < FirstRowOf(below);
  }
  bool DecoderMayGoOn() const {
    return decoderWaits == Wait::Slot ? SlotFree(slotWanted) : decoderWaits == Wait::All && writtenBelow >= dh;
  }
  // The decoder's thread waits, the mutex held in `lock`, until `what` it waits for holds.
  void WaitForWorkers(std::unique_lock<std::mutex>& lock, Wait what, unsigned row);
};

void AreaShrinkRows::State::WaitForWorkers(std::unique_lock<std::mutex>& lock, Wait what, unsigned row) {
  decoderWaits = what;
  slotWanted = row;
  // Rows too few to have woken a worker yet must not be left waiting while the decoder does.
  if (taken < queued) rowsQueued.notify_all();
  rowsWritten.wait(lock, [this] { return DecoderMayGoOn(); });
  decoderWaits = Wait::None;
}

bool AreaShrinkRows::State::StartWorkers(unsigned count, bool useVector) {
  // Every worker's buffers are had before any thread starts, so a shortage of memory starts
  // nothing; the workers made are dropped again, their threads never started.
  try {
    written.assign(dh, false);
    workers.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      auto w = std::make_unique<Worker>();
      if (!w->writer.Init(useVector, sw, sh, dw, dh, MostRowsCovered(sh, dh))) {
        workers.clear();
        return false;
      }
      workers.push_back(std::move(w));
    }
  } catch (const std::bad_alloc&) {
    workers.clear();
    return Fail(kErrNoMemory, "out of memory");
  }
  try {
    for (auto& w : workers) w->thread = std::thread([this, me = w.get()] { Work(*me); });
  } catch (...) {
    // No thread to be had (std::system_error), or no memory for one's start (std::bad_alloc):
    // the ones started stop, and the rows are written here instead.
    StopWorkers();
  }
  return true;
}

void AreaShrinkRows::State::Work(Worker& me) {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    while (!stopping && taken >= queued) {
      ++idleWorkers;
      rowsQueued.wait(lock);
      --idleWorkers;
    }
    if (stopping) return;
    const unsigned from = taken, to = std::min(queued, taken + kRowsPerWake);
    taken = to;
    // Rows still waiting go to another worker, if one sleeps.
    if (idleWorkers > 0 && queued - taken >= kRowsPerWake) rowsQueued.notify_one();
    lock.unlock();
    for (unsigned oy = from; oy < to; ++oy) WriteRow(me.writer, oy);
    lock.lock();
    for (unsigned oy = from; oy < to; ++oy) written[oy] = true;
    unsigned below = writtenBelow.load(std::memory_order_relaxed);
    while (below < dh && written[below]) ++below;
    writtenBelow.store(below, std::memory_order_release);
    if (decoderWaits != Wait::None && DecoderMayGoOn()) rowsWritten.notify_one();
  }
}

AreaShrinkRows::AreaShrinkRows() = default;
AreaShrinkRows::~AreaShrinkRows() = default;

namespace {
// -1: WorkersFor decides; otherwise the workers a test asked for.
thread_local long t_workersChosen = -1;
}  // namespace

AreaShrinkRows::ScopedWorkers::ScopedWorkers(unsigned workers) : m_saved(t_workersChosen) { t_workersChosen = workers; }

AreaShrinkRows::ScopedWorkers::~ScopedWorkers() { t_workersChosen = m_saved; }

unsigned AreaShrinkRows::WorkersFor(unsigned srcWidth, unsigned srcHeight) {
  if (t_workersChosen >= 0) return static_cast<unsigned>(t_workersChosen);
  if (static_cast<std::uint64_t>(srcWidth) * srcHeight < kThreadedPixels) return 0;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, 4u);
}

bool AreaShrinkRows::Init(unsigned srcWidth, unsigned srcHeight, std::uint8_t* dst, unsigned dstWidth,
                          unsigned dstHeight, std::size_t dstRowBytes, unsigned workers) {
  ClearKitError();
  m_state.reset();
  if (!dst || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0)
    return Fail(kErrNoPixels, "no pixels or an empty size");
  const KitLimits limits = GetKitLimits();
  if (srcWidth > limits.maxSide || srcHeight > limits.maxSide)
    return Fail(kErrTooLarge, "picture side beyond the limit");
  if (dstWidth > srcWidth || dstHeight > srcHeight) return Fail(kErrBadArgument, "rows are only shrunk");
  if (dstRowBytes < 3ull * dstWidth) return Fail(kErrBadArgument, "row length shorter than the width");
  std::unique_ptr<State> st(new (std::nothrow) State);
  if (!st) return Fail(kErrNoMemory, "out of memory");
  st->sw = srcWidth;
  st->sh = srcHeight;
  st->dw = dstWidth;
  st->dh = dstHeight;
  st->dst = dst;
  st->dstRowBytes = dstRowBytes;
  st->rowBytes = 3ull * srcWidth;
  if (srcWidth == 2ull * dstWidth && srcHeight == 2ull * dstHeight) {
    st->form = State::Form::Half;
    st->ring = 2;
  } else {
    const bool useVector = VectorKernelsOn() && VectorAreaFits(srcWidth, srcHeight);
    const unsigned most = MostRowsCovered(srcHeight, dstHeight);
    st->ring = most;
    if (workers > 0 && !st->StartWorkers(workers, useVector)) return false;
    // The workers write every row when there are any; this thread's writer only without.
    if (!st->workers.empty())
      st->ring = std::min(srcHeight, most + kRowsAhead);
    else if (!st->writer.Init(useVector, srcWidth, srcHeight, dstWidth, dstHeight, most))
      return false;
  }
  if (!st->rows.Allocate(static_cast<std::uint64_t>(st->ring) * st->rowBytes)) return false;
  m_state = std::move(st);
  return true;
}

void AreaShrinkRows::AlsoWriteTo(std::uint8_t* copy) {
  if (m_state && m_state->received == 0) m_state->copy = copy;
}

std::uint8_t* AreaShrinkRows::NextRow() {
  State* st = m_state.get();
  if (!st || st->received >= st->sh) return nullptr;
  if (!st->workers.empty() && !st->SlotFree(st->received)) {
    std::unique_lock<std::mutex> lock(st->mutex);
    if (!st->SlotFree(st->received)) st->WaitForWorkers(lock, State::Wait::Slot, st->received);
  }
  return st->Slot(st->received);
}

unsigned AreaShrinkRows::RowsTogether() const {
  const State* st = m_state.get();
  if (!st || st->received >= st->sh) return 0;
  // Up to the ring's end and the picture's last row, and only into slots already free.
  const unsigned s = st->received;
  unsigned n = std::min(st->ring - s % st->ring, st->sh - s);
  if (!st->workers.empty()) {
    unsigned free = 1;  // NextRow waited for the first
    while (free < n && st->SlotFree(s + free)) ++free;
    n = free;
  } else if (st->queued < st->dh) {
    // Written here as its last row comes: rows past that row would take slots it still reads.
    n = std::min(n, st->LastRowOf(st->queued) - s + 1);
  }
  return n;
}

void AreaShrinkRows::RowDone() {
  State* st = m_state.get();
  if (!st || st->received >= st->sh) return;
  const unsigned s = st->received++;
  // Each source row completes at most one output row: both sides shrink, so the last rows
  // of consecutive output rows differ.
  const bool completes = st->queued < st->dh && s == st->LastRowOf(st->queued);
  if (st->workers.empty()) {
    if (completes) st->WriteRow(st->writer, st->queued++);
    return;
  }
  const bool last = st->received == st->sh;
  if (!completes && !last) return;
  std::unique_lock<std::mutex> lock(st->mutex);
  if (completes) ++st->queued;
  if (last) {
    st->rowsQueued.notify_all();
    if (st->writtenBelow < st->dh) st->WaitForWorkers(lock, State::Wait::All, 0);
  } else if (st->idleWorkers > 0 && st->queued - st->taken >= kRowsPerWake) {
    st->rowsQueued.notify_one();
  }
}

bool AreaShrinkRows::Finished() const {
  const State* st = m_state.get();
  if (!st || st->received != st->sh) return false;
  if (st->workers.empty()) return st->queued == st->dh;
  std::lock_guard<std::mutex> lock(st->mutex);
  return st->writtenBelow == st->dh;
}

}  // namespace kit
