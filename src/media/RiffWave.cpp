/*
 * Walks a RIFF WAVE file to its format and sample data and judges whether the format can be
 * played. ReadWaveFile goes from the WAVE form to the format chunk, then to the data chunk and an
 * optional fact chunk, and returns at the first step that fails, so after an error info may be
 * only partly filled. ReadWaveBytes lends bytes in memory to the same reader as a resource. The
 * remaining functions look only at the format: whether its fields agree, whether it can skip the
 * decoder, and what its tag is called.
 */
#include "media/RiffWave.h"

#include <algorithm>

#include "foundation/ByteReader.h"
#include "storage/AppFile.h"

namespace media {

WaveFormat DefaultWaveFormat() {
  WaveFormat f;
  f.record.assign(kBasicFormatSize, 0);
  // The fields go out in stored order, 2 + 2 + 4 + 4 + 2 + 2 + 2 = 18 bytes, which just fills the
  // basic record; a further field would need a larger record before the copy below.
  corvane::ByteWriter w;
  w.u16le(f.tag);
  w.u16le(f.channels);
  w.u32le(f.rate);
  w.u32le(f.bytesPerSecond);
  w.u16le(f.blockAlign);
  w.u16le(f.bits);
  w.u16le(0);
  const std::string bytes = w.str();
  std::copy(bytes.begin(), bytes.end(), f.record.begin());
  return f;
}

RiffError ReadWaveFile(CAppFile& file, WaveFileInfo& info) {
  file.RiffOpen();
  RiffChunkInfo riff;
  riff.fccType = MakeFourCC('W', 'A', 'V', 'E');
  if (file.Descend(&riff, nullptr, kRiffFindRiff) != 0) return {-2, "WAVE format not found in file.", file.RiffDamage()};
  RiffChunkInfo fmt;
  fmt.ckid = MakeFourCC('f', 'm', 't', ' ');
  if (file.Descend(&fmt, &riff, kRiffFindChunk) != 0) return {-3, "Format chunk not found.", file.RiffDamage()};
  // Checked before the buffer is made, so a damaged size cannot ask for a huge one.
  if (fmt.cksize > kMaxFormatSize) return {-4, "Format size in file doesn't match ACM's.", {}};

  // A 16-byte PCM chunk still gets a record of 18 bytes, whose last two stay 0.
  std::vector<uint8_t> record(std::max<uint32_t>(fmt.cksize, kBasicFormatSize), 0);
  const size_t got = file.ReadChunkData(record.data(), fmt.cksize);
  // The chunk's own bytes: the basic fields must lie inside them, so a chunk cut short or too
  // short for its fields says where it ends.
  corvane::ByteReader stored(record.data(), got);
  if (got != fmt.cksize) {
    stored.skip(fmt.cksize);
    return {-4, "Error reading format chunk.", corvane::DamageWhere(stored, fmt.dwDataOffset)};
  }
  WaveFormat& f = info.format;
  f.tag = stored.u16le();
  f.channels = stored.u16le();
  f.rate = stored.u32le();
  f.bytesPerSecond = stored.u32le();
  f.blockAlign = stored.u16le();
  // The sample size and the extra size may be missing from an old short record; they read as 0.
  corvane::ByteReader rest(record.data(), record.size());
  // The sample size sits behind the five fields above: 2 + 2 + 4 + 4 + 2 = 14. Reading from the
  // padded record and not from the stored bytes keeps a short chunk from failing here.
  rest.seek(14);
  f.bits = rest.u16le();
  f.extraSize = rest.u16le();
  // Whole sample frames are the unit of every write; without a frame size there is none, and a
  // chunk too short for the basic fields has no format to play.
  if (stored && f.channels == 0) {
    // Goes back to the offending field, so that the message names its place: the channel count
    // lies at 2, the block alignment at 12.
    stored.seek(2);
    stored.invalid("channel count of 0");
  } else if (stored && f.blockAlign == 0) {
    stored.seek(12);
    stored.invalid("block alignment of 0");
  }
  if (!stored) return {-4, "Error reading format chunk.", corvane::DamageWhere(stored, fmt.dwDataOffset)};
  f.record = std::move(record);
  // Leaves the format chunk, so that the next search goes on with the chunk behind it.
  file.Ascend(&fmt, 0);

  RiffChunkInfo data;
  data.ckid = MakeFourCC('d', 'a', 't', 'a');
  if (file.Descend(&data, &riff, kRiffFindChunk) != 0) return {-5, "Data chunk not found.", file.RiffDamage()};
  const uint64_t length = file.GetLength();
  // A header may promise more than is there: 1000 bytes named with 600 left in the file give 600.
  // An offset at or past the end gives 0, which is refused below.
  const uint64_t present = length > data.dwDataOffset ? length - data.dwDataOffset : 0;
  const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(data.cksize, present));
  if (size == 0) return {-6, "The data chunk contains no data.", {}};
  info.dataOffset = data.dwDataOffset;
  info.dataSize = size;
  RiffChunkInfo fact;
  fact.ckid = MakeFourCC('f', 'a', 'c', 't');
  uint8_t count[4];
  // Optional: when the chunk is missing or shorter than its count, hasFact keeps its value and the
  // file is still accepted.
  if (file.Descend(&fact, &riff, kRiffFindChunk) == 0 && fact.cksize >= 4 && file.ReadChunkData(count, 4) == 4) {
    info.hasFact = true;
    info.factSamples = corvane::ByteReader(count, 4).u32le();
  }
  return {};
}

RiffError ReadWaveBytes(const std::string& bytes, WaveFileInfo& info) {
  static const ResourceId kType = ResourceId::Name("WAVE");
  static const ResourceId kName = ResourceId::Name("CHECKED-WAVE");
  CResourceLoader::Register(kType, kName, bytes.data(), bytes.size());
  // Stands as the result when the resource cannot be opened and ReadWaveFile never runs.
  RiffError error{-2, "WAVE format not found in file.", {}};
  {
    // Lives in an inner block so that the stream is gone before its resource is unregistered.
    CAppFile file;
    if (file.OpenResource(kName, kType, CFile::modeRead)) error = ReadWaveFile(file, info);
  }
  CResourceLoader::Unregister(kType, kName);
  return error;
}

std::string UnplayableWaveFormat(const WaveFormat& f) {
  // The rate and channels reach the device as they are, however the samples are coded.
  std::string why = UnplayableRateOrChannels(f.rate, f.channels);
  if (!why.empty()) return why;
  if (f.blockAlign == 0) return "a block alignment of 0";
  if (f.bytesPerSecond == 0) return "a byte rate of 0";
  // In coded formats a block is not one frame of plain samples, so the checks below would refuse
  // good files.
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) return {};
  const bool pcm = f.tag == kFormatPcm;
  if (pcm ? f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32 : f.bits != 32 && f.bits != 64)
    return std::to_string(f.bits) + "-bit " + (pcm ? "PCM" : "float") + " samples (wave files hold " +
           (pcm ? "8, 16, 24 or 32" : "32 or 64") + ")";
  // For 16-bit stereo 2 * (16 / 8) = 4, so a stored alignment of 2 is refused. The division is
  // exact, as the sizes let through above are whole bytes.
  const uint32_t frame = uint32_t{f.channels} * (f.bits / 8);
  if (f.blockAlign != frame)
    return "a block alignment of " + std::to_string(f.blockAlign) + " for the " + std::to_string(frame) + " bytes of " +
           std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
  return {};
}

// A 32-bit float format fails on its tag, although its size is in the list.
bool PlaysDirectly(const WaveFormat& f) { return f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 32); }

// Callers must be ready for null before they print the name.
const char* FormatTagName(uint16_t tag) {
  switch (tag) {
    case kFormatPcm: return "PCM";
    case kFormatMsAdpcm: return "Microsoft ADPCM";
    case kFormatFloat: return "IEEE Float";
    case kFormatALaw: return "CCITT A-Law";
    case kFormatMuLaw: return "CCITT u-Law";
    case kFormatImaAdpcm: return "IMA ADPCM";
    case kFormatGsm610: return "GSM 6.10";
    case kFormatMpegLayer3: return "MPEG Layer-3";
    case kFormatExtensible: return "Extensible";
    default: return nullptr;
  }
}

}  // namespace media
