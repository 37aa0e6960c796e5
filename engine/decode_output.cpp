/*
 * Scans the outputs once for the candidate nearest to 0.9: of 0.85 and 0.94 the second wins. The
 * best index starts at -1, which CharacterTable turns into '~' when nothing qualifies.
 */
#include "engine/decode_output.h"

#include <algorithm>
#include <cmath>

#include "engine/character_table.h"

namespace quillmark {

char DecodeOutput(vadov::Vector outputs) {
  const int count = static_cast<int>(std::min<std::size_t>(outputs.size(), kClassCount));
  int best = -1;
  double bestDistance = 100.0;
  for (int i = 0; i < count; ++i) {
    const double v = outputs[i];
    if (!(v > 0.3 && v < 0.95)) continue;  // NaN is no candidate either
    const double distance = std::fabs(v - 0.9);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return CharacterTable(best);
}

}  // namespace quillmark
