/*
 * Asks each opened source for the program's scan settings, and hands every transferred picture to
 * the receiver or frees it when none is set.
 */
#include "shell/ScanSession.h"

#include <cstdlib>

namespace shell {

bool ScanSession::NegotiateCapabilities() {
  SetUnits(TWUN_INCHES);
  SetXResolution(kScanResolution);
  SetPixelType(TWPT_RGB);
  SetImageLayout(kScanFrameLeft, kScanFrameTop, kScanFrameWidth, kScanFrameHeight);
  return true;
}

void ScanSession::OnImage(TW_HANDLE handle) {
  if (m_receiver) {
    m_receiver(handle);
  } else {
    std::free(handle);
  }
}

}  // namespace shell
