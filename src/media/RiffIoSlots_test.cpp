// The media I/O procedures: installed for slots 0 to 9, and failing for slots nobody claims.
#include "media/RiffIoSlots.h"

#include <gtest/gtest.h>

#include "media/testing/AudioTestSupport.h"

namespace {

TEST(IoSlots, TenProceduresAreInstalledUnderTheSlotCodesAndRemovedAgain) {
  {
    // The inner block ends the installer's life, so that the last expectation can see its
    // procedures gone.
    media::CIoSlotsInstaller installed;
    for (int i = 0; i < media::kIoSlotCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(media::HasIoProcedure(media::IoSlotFourCC(i)), i < media::kIoProcedureCount);
      EXPECT_EQ(media::GetIoSlot(i).installed, i < media::kIoProcedureCount ? 1 : 0);
    }
    EXPECT_EQ(media::IoSlotFourCC(0), MakeFourCC('0', '0', '0', ' '));
    EXPECT_EQ(media::IoSlotFourCC(9), MakeFourCC('0', '0', '9', ' '));
    // Slots without a procedure still get a code; ten is written B here, not A.
    EXPECT_EQ(media::GetIoSlot(10).code, "00B ");
    EXPECT_EQ(media::GetIoSlot(24).code, "00R ");
  }
  EXPECT_FALSE(media::HasIoProcedure(media::IoSlotFourCC(0)));
}

TEST(IoSlots, RequestsForAnUnclaimedSlotFail) {
  audiotest::SoundCourse course({{"sound.wav", "RIFF"}});
  media::CIoSlotsInstaller installed;
  MediaIoInfo info;
  // The procedure for "000" is found, so this -1 comes from the dispatcher, while the 257 below
  // comes from the failed lookup.
  EXPECT_EQ(media::OpenIoElement("000.000+sound.wav", info), -1);
  EXPECT_EQ(media::GetIoSlot(0).lastResult, -1);
  EXPECT_EQ(media::OpenIoElement("00B.00B+sound.wav", info), media::kMmioFileNotFound) << "slot 10 has no procedure";
}

TEST(IoSlots, AClaimedSlotReadsItsMemberAndAnswersRenameWith257) {
  audiotest::SoundCourse course({{"sound.wav", "RIFF-bytes"}});
  media::CIoSlotsInstaller installed;
  // Declared after the installer, whose constructor resets all slots, and so released before the
  // installer's destructor runs.
  media::MCIIOBuffer buffer;
  ASSERT_EQ(buffer.Open(&course.pmt), 0);
  EXPECT_EQ(buffer.GetElementName("sound.wav"), "000.000+sound.wav");
  MediaIoInfo info;
  ASSERT_EQ(media::OpenIoElement(buffer.GetElementName("sound.wav"), info), 0);
  char bytes[4] = {};
  // Later requests go straight to the dispatcher, which the slot's procedure would call with the
  // same arguments.
  EXPECT_EQ(media::DispatchIoRequest(0, &info, media::kMmioRead, reinterpret_cast<intptr_t>(bytes), 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "RIFF");
  EXPECT_EQ(info.lDiskOffset, 4);
  // Offset 1 from origin 0, the start: the result is the new position, not the distance moved.
  EXPECT_EQ(media::DispatchIoRequest(0, &info, media::kMmioSeek, 1, 0), 1);
  EXPECT_EQ(media::DispatchIoRequest(0, &info, media::kMmioSeek, 0, 7), -1) << "no such origin";
  EXPECT_EQ(media::DispatchIoRequest(0, &info, media::kMmioRename, 0, 0), media::kMmioFileNotFound);
  EXPECT_EQ(media::DispatchIoRequest(0, &info, media::kMmioWrite, 0, 0), -1);
  EXPECT_EQ(media::DispatchIoRequest(0, &info, media::kMmioClose, 0, 0), 0);
  // The close ended the stream but not the claim: slot 0 belongs to the first buffer until that is
  // destroyed.
  media::MCIIOBuffer second;
  EXPECT_EQ(second.Open(&course.pmt), 1) << "the next free slot";
}

}  // namespace
