// Texture alignment: walks along joined walls carrying one texture and sets
// their offsets so the texture runs on without a seam.
#pragma once

namespace construct {

inline constexpr unsigned kAlignX = 1u << 0;
inline constexpr unsigned kAlignY = 1u << 1;

// From LineDef l (one-sided): one walk in LineDef form.
void alignFromLineDef(int l, unsigned axes);
// Every LineDef of sector s starts a walk in sector form until all are done.
void alignSector(int s, unsigned axes);

void alignCommand();
void configureAlign();

}  // namespace construct
