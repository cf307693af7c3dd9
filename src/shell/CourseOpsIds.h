#pragma once
// Message numbers of the boxes of the course-level operations, the developer tools and the
// attribute forms (the commands' numbers are the view's, shell/ViewIds.h).

namespace courseops {

// Message numbers: source number times 1000 plus a sequence; never shown.
enum : unsigned {
  kMsgStartDocFailed = 310001,
  kMsgNotImplemented = 310002,
  kMsgPreviewFolderMissing = 310003,
  kMsgTemplateFailed = 310004,
  kMsgMergeNotice = 310005,
  kMsgMergeWriterPassword = 310006,
  kMsgMergePagesThere = 310007,
  kMsgMergeBooksThere = 310008,
  kMsgMergeNameConflict = 310009,
  kMsgMergeInvalidName = 310010,
  kMsgViewHtmlNow = 310011,
  kMsgPageNotPrinted = 310012,

  kMsgDumpNoData = 313001,
  kMsgDumpNoCount = 313002,
  kMsgConfirmDeletion = 313003,
  kMsgCopyBufferFailed = 313004,
  kMsgNoPrinterDc = 313005,
  kMsgStartDocEscape = 313006,
  kMsgTestWndBarf = 313007,
  kMsgCaptureFailed = 313008,

  kMsgBookNameBackslash = 314001,
  kMsgInvalidChapterName = 314002,
  kMsgInvalidPageName = 314003,
  kMsgNameBackslash = 314004,
};

}  // namespace courseops
