#pragma once
// Command numbers of the course-level, developer and attribute commands of the view, and the
// message numbers of their boxes.

namespace courseops {

enum : int {
  kIdInsertCourse = 34040,
  kIdFilePrintPage = 34041,
  kIdFilePrintBook = 34042,
  kIdFilePrintCourse = 34043,
  kIdFilePreviewPageHtml = 34044,
  kIdHelpOnlineSupport = 34046,
  kIdFileSaveBookHtml = 34047,
  kIdFilePreviewCourseHtml = 34048,
  kIdInsertStreamingMedia = 34051,
  kIdStripJavaScript = 34053,
  kIdFileSaveCourseTemplate = 34056,
  kIdInsertWebWidget = 34057,
  kIdEditPasteImage = 34059,
  kIdEditPasteButton = 34063,
  kIdEditPasteQuestion = 34064,

  kIdEditPmtDirectory = 33019,
  kIdNavObjectInfo = 32911,
  kIdDebugRegistry = 32926,
  kIdNewFeatures = 32928,
};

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
