#pragma once
// The artwork generator's four groups of bitmaps and the desktop icon. Each
// writes its PNG files, the bitmaps named by resource number, into dir and
// returns false when a font it needs is missing or a file cannot be written.

#include <QString>

namespace artgen {

// The sizes of the desktop icon, those of the hicolor icon theme.
inline constexpr int AppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool writePieceSets(const QString& dir);
bool writeTextures(const QString& dir);
bool writeCoordinateStrips(const QString& dir);
bool writeIcons(const QString& dir);
// The desktop icon as dir/quillmarsh-SIZE.png, with transparency.
bool writeAppIcons(const QString& dir);

} // namespace artgen
