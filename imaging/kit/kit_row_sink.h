// Where a reader that hands over rows as it decodes them puts each one, in place of a
// buffer for the whole picture. A picture far larger than what is kept of it (a scan
// shrunk as it comes in) then never has to exist at full size.
#pragma once

#include <cstdint>

namespace kit {

class RowSink {
public:
  virtual ~RowSink() = default;
  // The picture's sides, once the reader knows them and has checked them against the size
  // limits, before any row. False refuses the picture; the sink sets the kit error first.
  virtual bool Begin(unsigned width, unsigned height) = 0;
  // Where the next row goes: RowBytesFor(width, bits) bytes of the depth the reader was
  // asked for. Called once per row, top to bottom, after the previous row's RowDone.
  virtual std::uint8_t* NextRow() = 0;
  // The row NextRow gave is filled.
  virtual void RowDone() = 0;
  // How many rows from NextRow's on may be filled at once, each RowBytesFor(width, bits)
  // after the one before, before their RowDone calls (one per row, in order). A reader
  // that decodes several rows per call asks; 1 is always right.
  virtual unsigned RowsTogether() { return 1; }
};

}  // namespace kit
