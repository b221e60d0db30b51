// The exported entry point of the source manager library. The manager lives for the rest
// of the process: it is never destroyed, so no scan thread can outlive it.
#include "scanning/dsm/SourceManager.h"
#include "scanning/sane/SaneApi.h"

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest,
                                                                      TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                                                      TW_MEMREF pData) {
  static scanning::SourceManager* manager = [] {
    try {
      return new scanning::SourceManager(scanning::LibSane());
    } catch (...) {
      return static_cast<scanning::SourceManager*>(nullptr);
    }
  }();
  if (!manager) return TWRC_FAILURE;
  return manager->Entry(pOrigin, pDest, DG, DAT, MSG, pData);
}
