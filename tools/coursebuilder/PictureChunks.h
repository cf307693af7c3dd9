#pragma once
// The page blocks that describe pictures with every field by name: "image" (an IMAGE chunk),
// "background-image" (BKGIMG) and "gradient" (GRADIENT).
#include <string>

#include "storage/DataChunk.h"

namespace coursebuilder {

// The chunk a block keyword makes, with its base id; false for a keyword that is no picture.
bool PictureChunkOf(const std::string& keyword, std::string& chunkName, int32_t& baseId);

// Stores one field line ("scale 1", "file NAME", "duration 0.5") into the chunk; false with the
// reason for an unknown field or a value that is no number.
bool SetPictureField(const std::string& keyword, const std::string& field, const std::string& value, CDataChunk& chunk,
                     std::string& error);
// Whether the block ("image", "background-image", "gradient") has a field of that name.
bool IsPictureField(const std::string& keyword, const std::string& field);
// The message for a line that is no field of the block, with the fields it has.
std::string UnknownPictureField(const std::string& keyword, const std::string& field);

}  // namespace coursebuilder
