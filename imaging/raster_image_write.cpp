// Writing a CRasterImage as a JPEG or PNG file, or into an open destination (the pattern
// file embeds its pictures that way).
#include <cmath>
#include <string>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_jpeg.h"
#include "imaging/kit/kit_png.h"
#include "imaging/raster_image.h"

namespace {

// Gamma written into every PNG (as 34500 in the gAMA chunk).
constexpr double kPngGamma = 0.345;
constexpr int kPngColorTypeRgb = 2;

int FailureCode() {
  const int code = kit::GetLastKitError();
  return code != 0 ? code : kit::kErrWrite;
}

}  // namespace

void CRasterImage::GetExportResolution(int type, kit::ResolutionRecord& record) const {
  const int unit = m_saveOptions.exportUnit;
  record.x = m_saveOptions.exportXRes;
  record.y = m_saveOptions.exportYRes;
  if (type == kFileTypeJpeg) {
    // JFIF numbers its units 0 none, 1 per inch, 2 per centimetre.
    record.unit = unit == kResUnitInch ? 1 : (unit == kResUnitCentimetre ? 2 : 0);
  } else if (type == kFileTypePng) {
    // pHYs knows only "no unit" (0) and per metre (1).
    if (unit == kResUnitCentimetre) {
      record.x *= 100;
      record.y *= 100;
      record.unit = 1;
    } else if (unit == kResUnitInch) {
      record.x = static_cast<int>(std::lround(record.x / 0.0254));
      record.y = static_cast<int>(std::lround(record.y / 0.0254));
      record.unit = 1;
    } else {
      record.unit = 0;
    }
  } else {
    record.unit = unit;
  }
}

int CRasterImage::WriteByType(kit::DestinationHandle dest, int type) {
  if (!IsValid()) return kStatusNoPixels;
  if (type != kFileTypeJpeg && type != kFileTypePng) {
    kit::SetLastKitError(kit::kErrUnsupported, "pictures are written as JPEG or PNG only");
    return kit::kErrUnsupported;
  }
  // Palette and 1-bit pictures are written through a 24-bit copy; this image stays as it is.
  CRasterImage rgb;
  const CRasterImage* source = this;
  if (m_bits != 24) {
    const int rc = ConvertToRgb(rgb);
    if (rc != kStatusOk) return rc;
    source = &rgb;
  }
  kit::ResolutionRecord record;
  GetExportResolution(type, record);
  bool ok = false;
  if (type == kFileTypeJpeg) {
    kit::ClearExtraTagList();
    ok = kit::WriteJpeg(dest, source->GetBits(), source->m_width, source->m_height, m_saveOptions.jpegQuality, 24,
                        record, m_saveOptions.jpegProgressive ? kit::kJpegProgressive : kit::kJpegBaseline);
  } else {
    kit::ClearPngTextList();
    ok = kit::WritePng(dest, source->GetBits(), source->m_width, source->m_height, source->GetRowBytes(), 8, 0, nullptr,
                       kPngColorTypeRgb, kPngGamma, record, 0);
  }
  return ok ? kStatusOk : FailureCode();
}

int CRasterImage::SaveFile(const std::string& path, int type) {
  // Checked before the destination exists, so an empty image leaves no file behind.
  if (!IsValid()) return kStatusNoPixels;
  // The new file is written beside the old one and replaces it only once it is complete:
  // a failed save (full disk, unencodable picture) leaves the old file as it was.
  kit::DestinationHandle dest = kit::OpenFileDestination(path, kit::kDestAtomicReplace);
  if (!dest) return FailureCode();
  const int result = WriteByType(dest, type);
  if (result != kStatusOk) {
    // The writer's reason ("No space left on device") is what a message needs: it stays with
    // the code.
    const std::string reason = kit::GetLastKitErrorText();
    kit::AbortDestination(dest);
    kit::SetLastKitError(result, reason.empty() ? nullptr : reason.c_str());
    return result;
  }
  if (!kit::CloseDestination(dest)) return FailureCode();
  return kStatusOk;
}
