#pragma once
// The media dialogs' pictures as Qt images: the tree images of a bitmap resource (16 pixels each,
// side by side) and a tab icon, their background (the first pixel's colour) left transparent.
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace media {

QList<QIcon> TreeImages(const char* bitmapName);
QPixmap TabIcon(const char* bitmapName);

}  // namespace media
