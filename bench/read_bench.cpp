// Reading a large picture through the kit (ReadByType, as the program reads files) beside
// a bare libjpeg-turbo / libpng decode of the same bytes into a plain buffer. The kit's
// share is the difference: source glue, checks and buffer handling. Then the intake's two
// ways to the capped picture: read whole and shrink, or shrink as the rows are decoded.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "bench/bench_status.h"
#include "document/KorvalisDoc.h"
#include "imaging/image_file_type.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"

namespace {

// 4000 x 5000 is 20 million pixels, 60 MB at 3 bytes each: large enough that the decode dominates
// each iteration.
constexpr unsigned kWidth = 4000;
constexpr unsigned kHeight = 5000;

// A photograph-like picture: smooth gradients with some texture, so both codecs do
// representative work.
const CRasterImage& Source() {
  // Built on the first call and kept for the whole process (the static is set once and never
  // freed), so generating 20 million pixels is never timed.
  static CRasterImage* img = [] {
    auto* p = new CRasterImage;
    MustSucceed(p->Create(kWidth, kHeight, 24), "Create");
    std::uint8_t* px = p->GetBits();
    std::uint32_t seed = 12345;
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) {
        // A linear congruential step with a fixed seed: unsigned arithmetic wraps mod 2^32, so
        // every run produces the same pixels and the same encoded bytes.
        seed = seed * 1664525u + 1013904223u;
        const unsigned noise = (seed >> 24) & 15;
        // Rows are taken as packed with no padding: pixel (1, 1) starts at (1 * 4000 + 1) * 3 =
        // 12003.
        std::uint8_t* q = px + (static_cast<std::size_t>(y) * kWidth + x) * 3;
        // A step every 16 columns plus noise 0..15, wrapped to a byte: x = 3999 gives 249 + noise,
        // so values wrap past 255.
        q[0] = static_cast<std::uint8_t>((x / 16 + noise) & 0xFF);
        q[1] = static_cast<std::uint8_t>((y / 20 + noise) & 0xFF);
        q[2] = static_cast<std::uint8_t>(((x + y) / 36 + noise) & 0xFF);
      }
    return p;
  }();
  return *img;
}

// The cast drops Source's const only to set the shared image's save options; the bytes are copied
// out before the destination is closed.
std::vector<std::uint8_t> Encode(int type) {
  CRasterImage& img = const_cast<CRasterImage&>(Source());
  img.m_saveOptions.jpegQuality = 90;
  kit::DestinationHandle dest = kit::OpenMemoryDestination();
  MustSucceed(img.WriteByType(dest, type), "WriteByType");
  std::vector<std::uint8_t> bytes = kit::GetMemoryDestinationBytes(dest);
  kit::CloseDestination(dest);
  return bytes;
}

// Encoded once, on first use. It is evaluated as an argument before the timed loop starts, so
// encoding is never timed.
const std::vector<std::uint8_t>& JpegBytes() {
  static const std::vector<std::uint8_t> bytes = Encode(kFileTypeJpeg);
  return bytes;
}
const std::vector<std::uint8_t>& PngBytes() {
  static const std::vector<std::uint8_t> bytes = Encode(kFileTypePng);
  return bytes;
}

// Each iteration opens a fresh memory source over the same bytes and decodes into a new image.
// Open, decode and close are all timed, as the program's own reads would be.
void KitRead(benchmark::State& state, const std::vector<std::uint8_t>& bytes, int type) {
  for (auto _ : state) {
    kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
    CRasterImage img;
    if (img.ReadByType(src, type, 0) != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(img.GetBits());
    kit::CloseSource(src);
  }
  // Reported once per run, as millions of bytes of the encoded input.
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void BM_KitReadJpeg(benchmark::State& state) { KitRead(state, JpegBytes(), kFileTypeJpeg); }
void BM_KitReadPng(benchmark::State& state) { KitRead(state, PngBytes(), kFileTypePng); }

// Plain libjpeg: memory source, RGB out, rows straight into one buffer.
void BM_BareJpeg(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = JpegBytes();
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard error manager's error_exit ends the process on a fatal error, so this path has
    // no recovery.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // Only takes effect between jpeg_read_header and jpeg_start_decompress.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t rowBytes = static_cast<std::size_t>(cinfo.output_width) * 3;
    // One buffer for the whole picture: 12000 bytes per row * 5000 rows.
    auto* out = static_cast<std::uint8_t*>(std::malloc(rowBytes * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW rows[16];
      // Up to 16 rows per call. 5000 = 312 * 16 + 8, so the last call asks for 8.
      const unsigned n = std::min(16u, cinfo.output_height - cinfo.output_scanline);
      // Pointers are set from output_scanline, so if libjpeg returns fewer rows than asked, the
      // next pass resumes at the right row.
      for (unsigned i = 0; i < n; ++i) rows[i] = out + (cinfo.output_scanline + i) * rowBytes;
      jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
}

// A cursor over the encoded bytes; pos only advances.
struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size, pos;
};
void ReadMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // png_error does not return: it longjmps to the setjmp in BM_BarePng.
  if (r->pos + n > r->size) png_error(png, "short");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

// Plain libpng: the same read callback shape, RGB 8-bit, rows into one buffer.
void BM_BarePng(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = PngBytes();
  for (auto _ : state) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error, including a short read in ReadMemory, lands here. The structs are
    // destroyed and the loop is left.
    if (setjmp(png_jmpbuf(png))) {
      state.SkipWithError("libpng failed");
      png_destroy_read_struct(&png, &info, nullptr);
      break;
    }
    png_set_read_fn(png, &reader, ReadMemory);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    png_read_update_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    auto* out = static_cast<std::uint8_t*>(std::malloc(rowBytes * h));
    // One row pointer per image row, each into its final place in out.
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(out);
    std::free(out);
    (void)w;
  }
}

// Has the callback shape ReadByTypeShrunk takes. It writes the capped size and returns whether the
// cap makes the picture smaller.
bool ToCap(unsigned width, unsigned height, kit::KitSize* to) {
  const IntakeCap cap = IntakeCapFor(width, height);
  *to = cap.size;
  return cap.reduces;
}

// The picture over the cap read whole, then shrunk to it (the path every other format takes).
void ReadThenShrink(benchmark::State& state, const std::vector<std::uint8_t>& bytes, int type) {
  for (auto _ : state) {
    kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
    CRasterImage img;
    kit::KitSize to;
    // Evaluated in order: read, cap, resize. A picture not over the cap makes ToCap return false,
    // which is reported as a failure, so this benchmark needs an input over the cap.
    if (img.ReadByType(src, type, 0) != 0 || !ToCap(img.m_width, img.m_height, &to) ||
        img.Resize(to, kResizeSmooth) != 0)
      state.SkipWithError("read or shrink failed");
    benchmark::DoNotOptimize(img.GetBits());
    kit::CloseSource(src);
  }
}

// The same picture shrunk as its rows are decoded (File Open's way): the same pixels.
void ShrinkWhileDecoding(benchmark::State& state, const std::vector<std::uint8_t>& bytes, int type) {
  for (auto _ : state) {
    kit::SourceHandle src = kit::OpenMemorySource(bytes.data(), bytes.size());
    CRasterImage img;
    kit::KitSize full;
    // ToCap decides the target size while the rows are decoded.
    if (img.ReadByTypeShrunk(src, type, ToCap, &full) != 0) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(img.GetBits());
    kit::CloseSource(src);
  }
}

void BM_IntakeReadThenShrinkJpeg(benchmark::State& state) { ReadThenShrink(state, JpegBytes(), kFileTypeJpeg); }
void BM_IntakeShrinkWhileDecodingJpeg(benchmark::State& state) {
  ShrinkWhileDecoding(state, JpegBytes(), kFileTypeJpeg);
}
void BM_IntakeReadThenShrinkPng(benchmark::State& state) { ReadThenShrink(state, PngBytes(), kFileTypePng); }
void BM_IntakeShrinkWhileDecodingPng(benchmark::State& state) { ShrinkWhileDecoding(state, PngBytes(), kFileTypePng); }

BENCHMARK(BM_KitReadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitReadPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePng)->Unit(benchmark::kMillisecond);
// Wall-clock time, so work done on threads other than the benchmark's own is counted.
BENCHMARK(BM_IntakeReadThenShrinkJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntakeShrinkWhileDecodingJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntakeReadThenShrinkPng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntakeShrinkWhileDecodingPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
