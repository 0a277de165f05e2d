#pragma once

namespace common {

// Twips to pixels and back (15 twips a pixel at 96 dpi): the windows' places
// and sizes are given in twips.
inline int twipsToPx(int twips) { return twips / 15; }
inline int pxToTwips(int px) { return px * 15; }

}  // namespace common
