// An ordered key for a glass: two glasses are equal (CGlass::operator==) exactly when their
// keys are, so glasses can be grouped with a map instead of being compared pair by pair.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "document/Glass.h"

struct GlassKey {
  int type;
  std::uint32_t color;
  std::uint32_t streak;
  std::string file;
  auto operator<=>(const GlassKey&) const = default;
};

// Only the members the glass's kind compares go into the key; the others are zeroed.
inline GlassKey KeyOf(const CGlass& g) {
  switch (GlassKindOf(g.m_type)) {
    case kGlassKindOpal: return {g.m_type, g.m_color, g.m_streak, {}};
    case kGlassKindTinted: return {g.m_type, g.m_color, 0, g.m_file};
    case kGlassKindPlain: return {g.m_type, 0, 0, g.m_file};
    default: return {g.m_type, g.m_color, 0, {}};
  }
}
