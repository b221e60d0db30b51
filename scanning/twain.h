// TWAIN 1.x data structures and constants, written from the published standard.
// Every structure uses the standard's 2-byte packing; the sizes and key offsets are pinned
// below. Packed fields are read and written by value only: never take the address of one
// (hParent and hContainer sit misaligned, and storing through such a pointer is undefined).
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t TW_INT8;
typedef std::int16_t TW_INT16;
typedef std::int32_t TW_INT32;
typedef std::uint8_t TW_UINT8;
typedef std::uint16_t TW_UINT16;
typedef std::uint32_t TW_UINT32;
typedef TW_UINT16 TW_BOOL;
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
typedef char TW_STR32[34];
typedef char TW_STR255[256];

#pragma pack(push, 2)

typedef struct {
  TW_INT16 Whole;
  TW_UINT16 Frac;
} TW_FIX32;

typedef struct {
  TW_UINT16 MajorNum;
  TW_UINT16 MinorNum;
  TW_UINT16 Language;
  TW_UINT16 Country;
  TW_STR32 Info;
} TW_VERSION;

typedef struct {
  TW_UINT32 Id;
  TW_VERSION Version;
  TW_UINT16 ProtocolMajor;
  TW_UINT16 ProtocolMinor;
  TW_UINT32 SupportedGroups;
  TW_STR32 Manufacturer;
  TW_STR32 ProductFamily;
  TW_STR32 ProductName;
} TW_IDENTITY;

typedef struct {
  TW_BOOL ShowUI;
  TW_BOOL ModalUI;
  TW_HANDLE hParent;
} TW_USERINTERFACE;

typedef struct {
  TW_UINT16 Count;
  TW_UINT32 EOJ;  // also the Reserved word of earlier revisions
} TW_PENDINGXFERS;

typedef struct {
  TW_MEMREF pEvent;
  TW_UINT16 TWMessage;
} TW_EVENT;

typedef struct {
  TW_UINT16 Cap;
  TW_UINT16 ConType;
  TW_HANDLE hContainer;
} TW_CAPABILITY;

typedef struct {
  TW_UINT16 ItemType;
  TW_UINT32 Item;
} TW_ONEVALUE;

typedef struct {
  TW_FIX32 Left;
  TW_FIX32 Top;
  TW_FIX32 Right;
  TW_FIX32 Bottom;
} TW_FRAME;

typedef struct {
  TW_FRAME Frame;
  TW_UINT32 DocumentNumber;
  TW_UINT32 PageNumber;
  TW_UINT32 FrameNumber;
} TW_IMAGELAYOUT;

typedef struct {
  TW_FIX32 XResolution;
  TW_FIX32 YResolution;
  TW_INT32 ImageWidth;
  TW_INT32 ImageLength;
  TW_INT16 SamplesPerPixel;
  TW_INT16 BitsPerSample[8];
  TW_INT16 BitsPerPixel;
  TW_BOOL Planar;
  TW_INT16 PixelType;
  TW_UINT16 Compression;
} TW_IMAGEINFO;

typedef struct {
  TW_UINT16 ConditionCode;
  TW_UINT16 Reserved;
} TW_STATUS;

#pragma pack(pop)

// ---- platform section (natural alignment): what this system passes where Windows
// passes HWND and MSG ----

// What FilterMessage is offered. Kind 1 is the source's wake event.
typedef struct {
  TW_UINT32 Kind;
} TW_KVMSG;

enum : TW_UINT32 { KV_MSG_SOURCE_WAKE = 1 };

// Settings the source's own dialog edits, and what the device offers.
typedef struct {
  TW_UINT16 PixelType;  // TWPT_BW, TWPT_GRAY or TWPT_RGB
  double Dpi;
  double LeftMm, TopMm, RightMm, BottomMm;
} KV_SCANSETTINGS;

typedef struct {
  double BedWidthMm, BedHeightMm;
  TW_BOOL OffersBw, OffersGray, OffersRgb;
} KV_SCANLIMITS;

// User-interface hooks the application registers when it opens the manager. All but Wake
// run on the thread that called DSM_Entry, inside that call, and must not call DSM_Entry.
typedef struct KV_DSMHOOKS {
  TW_UINT32 Size;
  void* Context;
  void (*Wake)(void* ctx);  // any thread: post one source-wake event
  void (*Busy)(void* ctx, TW_BOOL on);
  int (*PickSource)(void* ctx, TW_MEMREF window, const TW_IDENTITY* list, int count, int current);  // index or -1
  // The formatter turns this declaration back and forth between two layouts.
  // clang-format off
  TW_BOOL (*SourceDialog)(void* ctx, TW_MEMREF window, const TW_IDENTITY* source, KV_SCANSETTINGS* inout,
                          const KV_SCANLIMITS* limits);  // TRUE = Scan
  // clang-format on
  void (*Progress)(void* ctx, TW_MEMREF window, int percent);  // -1 unknown, 0..100, 101 done
  void (*Message)(void* ctx, TW_MEMREF window, const char* text);
} KV_DSMHOOKS;

// The "window handle" on this platform: MSG_OPENDSM/MSG_CLOSEDSM get a pointer to a
// pointer to it, and TW_USERINTERFACE.hParent holds the pointer itself.
typedef struct {
  TW_UINT32 Size;
  TW_MEMREF Window;  // opaque to the manager; dialogs are parented to it
  const KV_DSMHOOKS* Hooks;
} KV_PARENT;

static_assert(sizeof(TW_FIX32) == 4);
static_assert(sizeof(TW_VERSION) == 42);
static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(offsetof(TW_IDENTITY, ProtocolMajor) == 46);
static_assert(offsetof(TW_IDENTITY, SupportedGroups) == 50);
static_assert(offsetof(TW_IDENTITY, Manufacturer) == 54);
static_assert(offsetof(TW_IDENTITY, ProductName) == 122);
static_assert(sizeof(TW_USERINTERFACE) == 12);
static_assert(offsetof(TW_USERINTERFACE, hParent) == 4);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_EVENT) == 10);
static_assert(offsetof(TW_EVENT, TWMessage) == 8);
static_assert(sizeof(TW_CAPABILITY) == 12);
static_assert(offsetof(TW_CAPABILITY, hContainer) == 4);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_FRAME) == 16);
static_assert(sizeof(TW_IMAGELAYOUT) == 28);
static_assert(sizeof(TW_IMAGEINFO) == 42);
static_assert(offsetof(TW_IMAGEINFO, BitsPerPixel) == 34);
static_assert(sizeof(TW_STATUS) == 4);

// ---- constants ----
enum : TW_UINT32 { DG_CONTROL = 0x0001, DG_IMAGE = 0x0002 };

enum : TW_UINT16 {
  DAT_NULL = 0x0000,
  DAT_CAPABILITY = 0x0001,
  DAT_EVENT = 0x0002,
  DAT_IDENTITY = 0x0003,
  DAT_PARENT = 0x0004,
  DAT_PENDINGXFERS = 0x0005,
  DAT_STATUS = 0x0008,
  DAT_USERINTERFACE = 0x0009,
  DAT_IMAGEINFO = 0x0101,
  DAT_IMAGELAYOUT = 0x0102,
  DAT_IMAGENATIVEXFER = 0x0104,
};

enum : TW_UINT16 {
  MSG_NULL = 0x0000,
  MSG_GET = 0x0001,
  MSG_GETCURRENT = 0x0002,
  MSG_GETDEFAULT = 0x0003,
  MSG_GETFIRST = 0x0004,
  MSG_GETNEXT = 0x0005,
  MSG_SET = 0x0006,
  MSG_RESET = 0x0007,
  MSG_XFERREADY = 0x0101,
  MSG_CLOSEDSREQ = 0x0102,
  MSG_OPENDSM = 0x0301,
  MSG_CLOSEDSM = 0x0302,
  MSG_OPENDS = 0x0401,
  MSG_CLOSEDS = 0x0402,
  MSG_USERSELECT = 0x0403,
  MSG_DISABLEDS = 0x0501,
  MSG_ENABLEDS = 0x0502,
  MSG_PROCESSEVENT = 0x0601,
  MSG_ENDXFER = 0x0701,
};

enum : TW_UINT16 {
  TWRC_SUCCESS = 0,
  TWRC_FAILURE = 1,
  TWRC_CHECKSTATUS = 2,
  TWRC_CANCEL = 3,
  TWRC_DSEVENT = 4,
  TWRC_NOTDSEVENT = 5,
  TWRC_XFERDONE = 6,
  TWRC_ENDOFLIST = 7,
};

enum : TW_UINT16 {
  TWCC_SUCCESS = 0,
  TWCC_BUMMER = 1,
  TWCC_LOWMEMORY = 2,
  TWCC_NODS = 3,
  TWCC_MAXCONNECTIONS = 4,
  TWCC_OPERATIONERROR = 5,
  TWCC_BADCAP = 6,
  TWCC_BADPROTOCOL = 9,
  TWCC_BADVALUE = 10,
  TWCC_SEQERROR = 11,
  TWCC_BADDEST = 12,
};

enum : TW_UINT16 { TWON_ARRAY = 3, TWON_ENUMERATION = 4, TWON_ONEVALUE = 5, TWON_RANGE = 6 };

enum : TW_UINT16 {
  TWTY_INT8 = 0,
  TWTY_INT16 = 1,
  TWTY_INT32 = 2,
  TWTY_UINT8 = 3,
  TWTY_UINT16 = 4,
  TWTY_UINT32 = 5,
  TWTY_BOOL = 6,
  TWTY_FIX32 = 7,
};

enum : TW_UINT16 {
  CAP_XFERCOUNT = 0x0001,
  ICAP_COMPRESSION = 0x0100,
  ICAP_PIXELTYPE = 0x0101,
  ICAP_UNITS = 0x0102,
  ICAP_XFERMECH = 0x0103,
  CAP_SUPPORTEDCAPS = 0x1005,
  CAP_UICONTROLLABLE = 0x100E,
  ICAP_PHYSICALWIDTH = 0x1111,
  ICAP_PHYSICALHEIGHT = 0x1112,
  ICAP_XRESOLUTION = 0x1118,
  ICAP_YRESOLUTION = 0x1119,
};

enum : TW_UINT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2 };
enum : TW_UINT16 { TWUN_INCHES = 0, TWUN_CENTIMETERS = 1 };
enum : TW_UINT16 { TWSX_NATIVE = 0 };
enum : TW_UINT16 { TWCP_NONE = 0 };
enum : TW_UINT16 { TWLG_USA = 13 };
enum : TW_UINT16 { TWCY_USA = 1 };

// The source manager's one entry point.
typedef TW_UINT16 (*DSMENTRYPROC)(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                  TW_MEMREF pData);
